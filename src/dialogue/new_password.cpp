/*
 * Leads a caller from an optional message file to a confirmed new password. enter_new_password
 * alternates between ask_new and ask_again until the second entry matches the first and passes the
 * policy; a refusal in either step leads back to ASK_NEW, with no limit on the tries. The
 * candidate passes between the two steps in user.password, so that field may hold an unconfirmed
 * entry when the dialogue ends in any other way than `confirmed`. The two tell functions only show
 * the outcome of the save and change no record.
 */
#include "dialogue/new_password.h"

#include "dialogue/line_input.h"
#include "dialogue/password_texts.h"
#include "dialogue/serial_io.h"
#include "dialogue/template_message.h"
#include "platform/console/console.h"
#include "platform/dos/text_case.h"
#include "policy/password_policy.h"
#include "records/caller.h"
#include "records/config_record.h"
#include "records/record_date.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using platform::field_text;

namespace {

constexpr std::size_t shortest_password = 4;

// Letters compared without regard to case.
bool same_password(std::string_view a, std::string_view b)
{
        // Given both ends of both texts, std::equal also compares the lengths, so a password does
        // not match one that merely begins with it.
        return std::equal(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return to_upper(x) == to_upper(y); });
}

std::string entry_text(const LineBuffer& entry)
{
        // Stops at the first zero byte, so the unused rest of the buffer is left out.
        return std::string(entry.data());
}

// The reuse text for a remembered password, dated month-day-year.
std::string reuse_text(const PasswordTexts& texts, int slot,
                       std::int32_t set_on)
{
        // Slot 3, the last one checked, has a closing text of its own.
        return std::string(texts.reuse_before_date) + record_date(set_on) +
               (slot == 3 ? texts.reuse_after_date_3 : texts.reuse_after_date);
}

// The reuse text when `entry` is one of the remembered passwords, checked
// from the newest to the oldest; empty when it is none of them.
std::string reuse_refusal(const PasswordTexts& texts, const std::string& entry,
                          const HistoryRecord& history)
{
        const struct
        {
                // A reference, so the fields are not copied; the array must not outlive `history`.
                const platform::TextField<21>& password;
                std::int32_t set_on;
        } slots[] = {
            {history.password_1, history.set_on_1},
            {history.password_2, history.set_on_2},
            {history.password_3, history.set_on_3}
        };
        // Slots count from 1, as in the field names and reuse_text, hence the index of slot - 1.
        // An empty remembered password cannot match, since ask_new has already refused entries
        // under 4 characters.
        for (int slot = 1; slot <= 3; ++slot)
                if (same_password(entry, field_text(slots[slot - 1].password)))
                        return reuse_text(texts, slot, slots[slot - 1].set_on);
        return std::string();
}

const PasswordTexts& texts_for(const CallerInfo& caller)
{
        // Any value other than 1 gets the plain texts.
        return caller.ansi == 1 ? ansi_texts : plain_texts;
}

// One state of the dialogue, or why the caller can type no more.
struct Step
{
        DialogueState next;
        std::optional<CallerGone> gone;
};

Step ask_new(const DialogueLine& line, const PasswordTexts& texts,
             UserRecord& user, const HistoryRecord& history)
{
        LineBuffer entry;
        if (auto gone = read_line(line, entry, texts.first_prompt))
                return {DialogueState::ASK_NEW, std::move(gone)};
        const std::string typed = entry_text(entry);
        // A bare Enter has size 0 and is refused here too, so it cannot be used to skip the
        // change.
        if (typed.size() < shortest_password) {
                show_text(line, texts.too_short);
                return {DialogueState::ASK_NEW, std::nullopt};
        }
        if (const std::string refusal = reuse_refusal(texts, typed, history);
            !refusal.empty()) {
                show_text(line, refusal);
                return {DialogueState::ASK_NEW, std::nullopt};
        }
        // Stored only after both checks, so a refused entry leaves the field as it was. ask_again
        // compares against this field.
        platform::set_field_text(user.password, typed);
        return {DialogueState::ASK_AGAIN, std::nullopt};
}

// The first reason the confirmed password fails the sysop's policy; none
// when there is no policy or it passes.
std::optional<PasswordFault> policy_fault(const PasswordPolicy* policy,
                                          const UserRecord& user,
                                          const HistoryRecord& history)
{
        if (policy == nullptr)
                return std::nullopt;
        const std::array<std::string, 3> remembered = {
            field_text(history.password_1), field_text(history.password_2),
            field_text(history.password_3)};
        // user.password holds the candidate from ask_new here, no longer the old password.
        const std::vector<PasswordFault> faults =
            policy_faults(*policy, field_text(user.password), remembered);
        if (faults.empty())
                return std::nullopt;
        return faults.front();
}

Step ask_again(const DialogueLine& line, const PasswordTexts& texts,
               const UserRecord& user, const HistoryRecord& history,
               const PasswordPolicy* policy)
{
        LineBuffer entry;
        if (auto gone = read_line(line, entry, texts.second_prompt))
                return {DialogueState::ASK_AGAIN, std::move(gone)};
        // The policy is judged only once the two entries agree, so a caller who mistypes hears of
        // the mismatch and not of a policy fault.
        if (same_password(entry_text(entry), field_text(user.password))) {
                if (const auto fault = policy_fault(policy, user, history)) {
                        // The fault's number is the index, so texts.faults must keep the order of
                        // PasswordFault's enumerators.
                        show_text(line, texts.faults[static_cast<int>(*fault)]);
                        return {DialogueState::ASK_NEW, std::nullopt};
                }
                return {DialogueState::CONFIRMED, std::nullopt};
        }
        // The screen and the line each have their own mismatch text, so show_text, which takes a
        // single one, is not used.
        line.local.write_stdout(texts.mismatch_screen);
        line_put_string(line, texts.mismatch_line);
        return {DialogueState::ASK_NEW, std::nullopt};
}

} // namespace

PasswordDialogue enter_new_password(const DialogueLine& line,
                                    const ConfigRecord& config, Caller& caller,
                                    const PasswordPolicy* policy,
                                    MessageFile message)
{
        using End                    = PasswordDialogue::End;
        UserRecord& user             = caller.user;
        const HistoryRecord& history = caller.history;
        if (message == MessageFile::shown) {
                const MessageShown shown =
                    show_template(line, config, caller.info, user, history);
                // Ends before any question is asked, with the user record's password unchanged.
                if (!shown.shown)
                        return {End::no_message_file, {}, shown.failure};
        }
        const PasswordTexts& texts = texts_for(caller.info);
        Step step{DialogueState::ASK_NEW, std::nullopt};
        // A step without `gone` names the next state. ASK_NEW can follow either step, but
        // ASK_AGAIN only comes from an accepted first entry, so ask_again always has a candidate
        // to compare with.
        while (step.next != DialogueState::CONFIRMED) {
                step = step.next == DialogueState::ASK_NEW
                           ? ask_new(line, texts, user, history)
                           : ask_again(line, texts, user, history, policy);
                if (step.gone)
                        return {End::caller_gone, std::move(*step.gone)};
        }
        flush_line(line);
        return {End::confirmed, {}};
}

void tell_password_saved(const DialogueLine& line, const CallerInfo& caller)
{
        // Chooses the text set by the same rule as the dialogue, so the caller sees one style
        // throughout.
        show_text(line, texts_for(caller).saved);
        flush_last_words(line);
}

void tell_password_not_saved(const DialogueLine& line, const CallerInfo& caller)
{
        show_text(line, texts_for(caller).not_saved);
        flush_last_words(line);
}
