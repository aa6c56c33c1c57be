#include "ageing/run_ageing.h"

#include "ageing/ageing_decision.h"
#include "dialogue/new_password.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/held_signals.h"
#include "records/caller_info.h"
#include "records/history_record.h"
#include "records/user_record.h"
#include "report/sysop_report.h"
#include "screen/colours.h"
#include "screen/window.h"
#include "services/config_file.h"
#include "services/logs.h"
#include "services/notices.h"
#include "services/run_state.h"

namespace {

// Where the cursor is left below the run's windows.
constexpr int parked_column = 79;
constexpr int parked_row    = 17;

// The blue window of the outcomes in which nothing is asked of the caller,
// with the user's name on its first row. It stays on the screen when the
// process ends.
void open_info_window(TextWindow& window, const std::string& name)
{
        platform::console().clear_screen();
        win_create(window, 20, 10, 60, 15, colour::blue, colour::white,
                   FRAME_SINGLE, SHADOW_DARK);
        win_printf(window, ALIGN_CENTRE, 1, colour::blue, colour::white, "%s",
                   name.c_str());
}

void show_info_window(TextWindow& window)
{
        win_show(window);
        platform::console().move_cursor(parked_column, parked_row);
}

// The history record, USER.CTL, then the history record again, each
// flushed to disk before the next. The first write only marks the record
// due, so whatever ends the process between two writes (a crash, SIGKILL,
// the power) leaves the old passwords or a caller who is asked again at the
// next call, never a history that records a change USER.CTL lacks. The
// signals that can wait do so until all is written.
void commit_change(const UserRecord& user, const HistoryRecord& history)
{
        const platform::HeldSignals held;
        const HistoryRecord former = mark_history_due(user);
        // Should USER.CTL not take the new password, the history is put
        // back as it was.
        write_user_record(user, [&] { write_history_record(user, former); });
        write_history_record(user, history);
}

void change_password(const ConfigRecord& config, const CallerInfo& caller,
                     UserRecord& user, HistoryRecord& history,
                     std::int64_t history_offset,
                     const platform::LocalTime& today)
{
        // The record was found or made a moment ago; should the control
        // file have lost it meanwhile, nothing may be recorded as changed.
        if (enter_new_password(config, caller, user, history, history_offset) ==
            PasswordDialogue::no_history) {
                fatal_cannot_locate(platform::field_text(user.name),
                                    control_file_path(), NOTICE_NO_HISTORY);
        }
        record_password_change(history, platform::field_text(user.password),
                               platform::wall_clock_now());
        commit_change(user, history);
        tell_password_saved(caller);

        // Passwords are secrets: the log and the report name the change only.
        const std::string name = platform::field_text(user.name);
        log_event("%s Changed Password %s to %s", name.c_str(), "********",
                  "********");
        report_line(
            "        Rotakey Execution Completed on %d-%02d-%d at %d:%02d\n\n",
            today.month, today.day, today.year_since_1900 + 1900, today.hour,
            today.minute);
        report_line("   %s Has Changed Password From %s to %s\n\n",
                    name.c_str(), "********", "********");
        report_line("\n     Sincerely,\n\n    ");
        report_line("Rotakey 1.00");
        if (const auto failed = post_sysop_report(config))
                warn_report_not_posted(*failed);
}

} // namespace

void run_ageing(ConfigRecord& config)
{
        // Before the host can post after a text of ours left without its
        // header; one that cannot be cut now is met again by the post.
        if (config.message_log_on != 0)
                repair_unfinished_post(config);
        const auto now = static_cast<std::int32_t>(platform::wall_clock_now());
        const platform::LocalTime today = platform::local_time(now);

        CallerInfo caller;
        read_caller_info(caller);
        const std::string name_of_caller = caller_name(caller);

        UserRecord user;
        if (!find_user_record(name_of_caller, user))
                show_notice(name_of_caller.c_str(), NOTICE_NO_USER);
        const std::string name = platform::field_text(user.name);

        // The history record is looked at (and made) only for a caller who
        // is neither excluded nor on the day of the first call.
        const AgeingState before =
            decide_ageing(config, user, nullptr, now, today).state;
        if (before == AgeingState::excluded) {
                TextWindow window;
                open_info_window(window, name);
                win_print(window, ALIGN_CENTRE, 2, colour::blue, colour::yellow,
                          "Has An Access Level");
                win_print(window, ALIGN_CENTRE, 3, colour::blue, colour::yellow,
                          "That Is Excluded From");
                win_print(window, ALIGN_CENTRE, 4, colour::blue, colour::yellow,
                          "Forced Password Change");
                show_info_window(window);
                end_process(EXIT_DONE);
        }
        if (before == AgeingState::first_call)
                show_notice(name.c_str(), NOTICE_FIRST_CALL);

        HistoryRecord history;
        const HistoryPlace place = find_or_create_history(user, history);
        if (place.made) {
                change_password(config, caller, user, history, place.offset,
                                today);
                end_process(EXIT_DONE);
        }

        const AgeingDecision decision =
            decide_ageing(config, user, &history, now, today);
        if (decision.state == AgeingState::days_left) {
                TextWindow window;
                open_info_window(window, name);
                win_printf(window, ALIGN_CENTRE, 2, colour::blue,
                           colour::yellow, "Has //W%ld //Ydays",
                           static_cast<long>(decision.days_left));
                win_print(window, ALIGN_CENTRE, 3, colour::blue, colour::yellow,
                          "Left Before Password Change");
                win_print(window, ALIGN_CENTRE, 4, colour::blue, colour::yellow,
                          "Is Required");
                show_info_window(window);
                return;
        }
        change_password(config, caller, user, history, place.offset, today);
}
