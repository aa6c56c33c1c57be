// The new-password dialogue of a caller whose password is due for a change.
#pragma once

#include <cstdint>

struct CallerInfo;
struct ConfigRecord;
struct HistoryRecord;
struct UserRecord;

enum class PasswordDialogue {
        confirmed,  // the new password is in the user's `password`
        no_history, // the control file holds no record of the caller
};

// The states of the dialogue.
enum class DialogueState { ASK_NEW, ASK_AGAIN, CONFIRMED };

// Holds the control file open while it runs and first makes sure that the
// caller's history record is still at `history_offset` (else nothing is
// shown or asked: no_history). Shows the sysop's message file, then asks for a
// new password of 4 to 20 characters that is none of the three remembered ones
// and is typed twice alike, and puts it into the user's `password` (its text
// and zero byte; the rest of the field keeps its bytes). The records are only
// read and that one field changed: nothing is written to any file.
//
// A control file that cannot be opened is the "Unable To Open" notice (exit
// code 2). A caller who hangs up or stays idle, or a local caller whose
// keyboard input ends, ends the process with exit code 4 (next_caller_key).
PasswordDialogue enter_new_password(const ConfigRecord& config,
                                    const CallerInfo& caller, UserRecord& user,
                                    const HistoryRecord& history,
                                    std::int64_t history_offset);

// Tells the caller that the new password is stored: due only once USER.CTL
// and the history hold it, so that the caller never relies on a password
// that a failed write took back.
void tell_password_saved(const CallerInfo& caller);
