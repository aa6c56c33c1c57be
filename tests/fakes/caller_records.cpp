/*
 * Fills the config, caller, user and history records of one test caller so that they agree with
 * each other.
 */
#include "fakes/caller_records.h"

namespace fakes {

CallerRecords john_smith(const std::string& host_path, bool ansi)
{
        CallerRecords r;
        platform::set_field_text(r.config.change_days, " 30");
        // host_path is joined as it stands, so it has to end in its own separator.
        platform::set_field_text(r.config.ascii_message_file,
                                 host_path + "MSG.ASC");
        platform::set_field_text(r.config.ansi_message_file,
                                 host_path + "MSG.ANS");
        platform::set_field_text(r.caller.first_name, "JOHN");
        platform::set_field_text(r.caller.last_name, "SMITH");
        r.caller.ansi = ansi ? 1 : 0;
        platform::set_field_text(r.user.name, "John Smith");
        platform::set_field_text(r.user.h_text, "Boston");
        platform::set_field_text(r.user.password, "OLDPW");
        platform::set_field_text(r.history.name, "John Smith");
        platform::set_field_text(r.history.password_1, "PASS1");
        platform::set_field_text(r.history.password_2, "Pass2");
        platform::set_field_text(r.history.password_3, "pass3");
        // Slot order is not age order: slot 2 is the oldest (2021) and slot 3 lies between (2022).
        // At fixed_now the last change is 107 days back, well over the 30 in change_days.
        r.history.set_on_1    = last_changed_at;
        r.history.set_on_2    = set_on_2_at;
        r.history.set_on_3    = set_on_3_at;
        r.history.last_change = last_changed_at;
        return r;
}

} // namespace fakes
