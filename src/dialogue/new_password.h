// The new-password dialogue of a caller whose password is due for a change.
#pragma once

#include "dialogue/caller_gone.h"
#include "platform/dos/file_failure.h"

#include <optional>

struct Caller;
struct CallerInfo;
struct DialogueLine;
struct ConfigRecord;
struct PasswordPolicy;

// How the dialogue ended.
struct PasswordDialogue
{
        enum class End {
                confirmed,       // the new password is in the user's `password`
                no_message_file, // neither message file can be opened
                caller_gone,     // `gone` says why
        };
        End end = End::confirmed;
        CallerGone gone;
        // no_message_file: why the ASCII message file could not be had.
        std::optional<platform::FileFailure> failure{};
};

// The states of the dialogue.
enum class DialogueState { ASK_NEW, ASK_AGAIN, CONFIRMED };

// The sysop's message file speaks of a password that is due: a caller who
// changes one early is not shown it.
enum class MessageFile { shown, skipped };

// Shows the sysop's message file (unless skipped), then asks for a new
// password of 4 to 20 characters that is none of the three remembered ones
// and is typed twice alike, and puts it into the caller's user record's
// `password` (its text and zero byte; the rest of the field keeps its bytes).
// With the sysop's `policy`, a password typed twice alike that fails it is
// refused with the first reason, and asked for again. The records are only read
// and that one field changed: nothing is written to any file. A caller who
// hangs up or stays idle, a local caller whose keyboard input ends, Ctrl-C on
// the local keyboard or a caught signal end it at once (next_caller_key).
PasswordDialogue enter_new_password(const DialogueLine& line,
                                    const ConfigRecord& config, Caller& caller,
                                    const PasswordPolicy* policy = nullptr,
                                    MessageFile message = MessageFile::shown);

// Tells the caller that the new password is stored: due only once USER.CTL
// and the history hold it, so that the caller never relies on a password
// that a failed write took back. A line that takes nothing is waited for a
// few seconds only (flush_last_words).
void tell_password_saved(const DialogueLine& line, const CallerInfo& caller);

// Tells the caller that the new password was not stored and the old one
// stays in effect: due when a change failed and the history was left marked
// due, so that the next call asks again.
void tell_password_not_saved(const DialogueLine& line,
                             const CallerInfo& caller);
