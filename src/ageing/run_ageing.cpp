#include "ageing/run_ageing.h"

#include "ageing/ageing_decision.h"
#include "control/config_file.h"
#include "dialogue/caller_key.h"
#include "dialogue/new_password.h"
#include "dialogue/serial_io.h"
#include "dialogue/warn_question.h"
#include "platform/dos/dos_file.h"
#include "platform/line/caught_signals.h"
#include "platform/line/settings_check.h"
#include "platform/process/clock.h"
#include "platform/process/held_signals.h"
#include "platform/process/password_settings.h"
#include "policy/password_policy.h"
#include "records/caller.h"
#include "records/caller_info.h"
#include "records/history_record.h"
#include "records/password_commit.h"
#include "records/user_record.h"
#include "report/sysop_name.h"
#include "report/sysop_report.h"
#include "run/logs.h"
#include "run/notices.h"
#include "run/run_state.h"
#include "run/sysop_console.h"
#include "screen/colours.h"
#include "screen/window.h"
#include "version.h"

#include <optional>
#include <string>

namespace {

// Where the cursor is left below the run's windows.
constexpr int parked_column = 79;
constexpr int parked_row    = 17;

// The blue window of the outcomes in which nothing is asked of the caller,
// with the user's name on its first row. It stays on the screen when the
// process ends.
void open_info_window(platform::Screen& screen, TextWindow& window,
                      const std::string& name)
{
        screen.clear_screen();
        win_create(window, screen, 20, 10, 60, 15, colour::blue, colour::white,
                   FRAME_SINGLE, SHADOW_DARK);
        win_printf(window, ALIGN_CENTRE, 1, colour::blue, colour::white, "%s",
                   name.c_str());
}

void show_info_window(TextWindow& window)
{
        win_show(window);
        window.screen->move_cursor(parked_column, parked_row);
}

// A dialogue that ended before its end: nothing was changed.
ExitCode end_of_dialogue(RunState& state, const CallerGone& gone)
{
        using Why = CallerGone::Why;
        switch (gone.why) {
        case Why::line_not_opened:
                return fatal_cannot_open(state, gone.text, gone.failure);
        case Why::line_lost:
        case Why::idle:
                return caller_lost(state, gone.text);
        case Why::went_away:
                break;
        case Why::stopped:
                // Logged, then ended by the signal, as the host sent it.
                static_cast<void>(caller_gone(state, gone.text));
                platform::end_by_caught_signal();
        }
        return caller_gone(state, gone.text);
}

// What the caller is told once the signals no longer wait.
enum class Word { saved, not_saved, none };

struct Recorded
{
        std::optional<ExitCode> stop; // none: the run goes on to its end
        Word word = Word::none;
};

// The sysop's message of a change made: its lines go to the report buffer
// file as they are written, and it is posted from the run's own text.
void post_change_report(RunState& state, const ConfigRecord& config,
                        const std::string& name,
                        const platform::LocalTime& today)
{
        std::string text;
        report_line(
            state, text,
            "        Rotakey Execution Completed on %d-%02d-%d at %d:%02d\n\n",
            today.month, today.day, today.year_since_1900 + 1900, today.hour,
            today.minute);
        report_line(state, text, "   %s Has Changed Password From %s to %s\n\n",
                    name.c_str(), "********", "********");
        report_line(state, text, "\n     Sincerely,\n\n    ");
        report_line(state, text, "%s", program_signature);
        const Report report{find_sysop_name(state), std::move(text)};
        if (const auto failed = post_sysop_report(config, report))
                warn_report_not_posted(state, failed->name, failed->failure);
}

// The commit, and the log line, the report and the post of a change made.
// A new password that USER.CTL kept when the put-back failed is a change
// made: it is logged, posted and told as one.
Recorded record_change(RunState& state, const ConfigRecord& config,
                       const UserRecord& user, const platform::LocalTime& today)
{
        const std::string control_path = control_file_path(state.host_path);
        const std::string user_path    = user_file_path(state.host_path);
        const std::string name         = platform::field_text(user.name);
        const Commit commit            = commit_password_change(
            control_path, user_path, user, platform::wall_clock_now());
        switch (commit.result) {
        case CommitResult::stored:
                break;
        case CommitResult::control_file_failed:
        case CommitResult::user_file_failed: {
                const std::string& failed =
                    commit.result == CommitResult::control_file_failed
                        ? control_path
                        : user_path;
                if (commit.left != Left::new_password)
                        return {
                            fatal_cannot_open(state, failed, commit.failure),
                            commit.left == Left::old_password_due
                                ? Word::not_saved
                                : Word::none};
                log_event(state, "*ERROR* Unable To Open %s", failed.c_str());
                break;
        }
        case CommitResult::no_history:
                return {fatal_cannot_locate(state, name, control_path,
                                            NOTICE_NO_HISTORY),
                        Word::none};
        case CommitResult::no_user:
                return {
                    fatal_cannot_locate(state, name, user_path, NOTICE_NO_USER),
                    Word::none};
        }

        // Passwords are secrets: the log and the report name the change only.
        log_event(state, "%s Changed Password %s to %s", name.c_str(),
                  "********", "********");
        if (state.report_on)
                post_change_report(state, config, name, today);
        return {std::nullopt, Word::saved};
}

// The new password is stored, recorded, and then told to the caller. The
// signals that can wait do so from the first write of the change to the
// last write of the sysop's message: a change is never on disk without its
// log line and its message. Nothing in that stretch waits for the caller's
// line; the word to the caller comes after it, and a line that takes
// nothing holds it up for a few seconds only. A stop (SIGINT, SIGTERM) that
// came meanwhile then ends the run; a hang-up ends only the talk.
ExitCode store_password(RunState& state, platform::CaughtSignals& caught,
                        const DialogueLine& line, const ConfigRecord& config,
                        const Caller& caller, const platform::LocalTime& today)
{
        Recorded recorded;
        {
                const platform::HeldSignals held;
                // A signal after the last key: nothing is changed yet.
                if (const auto gone = signal_gone())
                        return end_of_dialogue(state, *gone);
                caught.release_stops();
                recorded = record_change(state, config, caller.user, today);
        }
        // A notice shown while the signals waited still owes its pause.
        take_notice_pause(state);
        if (recorded.word == Word::saved)
                tell_password_saved(line, caller.info);
        if (recorded.word == Word::not_saved)
                tell_password_not_saved(line, caller.info);
        return recorded.stop.value_or(ExitCode::done);
}

// `history_offset`: where the caller's history record was found or made.
ExitCode change_password(RunState& state, const DialogueLine& line,
                         const ConfigRecord& config, Caller& caller,
                         std::int64_t history_offset,
                         const platform::LocalTime& today,
                         const PasswordPolicy* policy, MessageFile message)
{
        using End                      = PasswordDialogue::End;
        const std::string control_path = control_file_path(state.host_path);
        // While the caller is waited on, a hang-up or a stop ends the run
        // with its log line, as the caller's leaving does.
        platform::CaughtSignals caught;
        const std::string name = platform::field_text(caller.user.name);
        // None when the control file no longer holds the caller's record.
        std::optional<PasswordDialogue> dialogue;
        {
                // Held open, deny-none as everywhere, until the dialogue
                // ends. It was read at start-up; one that is gone is not
                // made again.
                auto control = platform::DosFile::open(
                    control_path, platform::OpenMode::read_write,
                    platform::Transfer::binary);
                if (!control)
                        return stop_cannot_open(state, control_path,
                                                control.failure());
                if (holds_history_of(*control, name, history_offset))
                        dialogue = enter_new_password(line, config, caller,
                                                      policy, message);
        }
        // The record was found or made a moment ago; should the control
        // file have lost it meanwhile, nothing is shown or asked, and
        // nothing may be recorded as changed.
        if (!dialogue)
                return fatal_cannot_locate(state, name, control_path,
                                           NOTICE_NO_HISTORY);
        switch (dialogue->end) {
        case End::confirmed:
                break;
        case End::no_message_file:
                return stop_cannot_open(
                    state, platform::field_text(config.ascii_message_file),
                    dialogue->failure);
        case End::caller_gone:
                return end_of_dialogue(state, dialogue->gone);
        }
        return store_password(state, caught, line, config, caller, today);
}

} // namespace

ExitCode run_ageing(ConfigRecord& config, RunState& state,
                    platform::LineStream& stream,
                    platform::StandardStreams& local,
                    platform::Keyboard& keyboard,
                    const platform::LineSettings& settings)
{
        // Before the host can post after a text of ours left without its
        // header; one that cannot be cut now is met again by the post.
        if (config.message_log_on != 0)
                repair_unfinished_post(config);
        const auto now = static_cast<std::int32_t>(platform::wall_clock_now());
        const platform::LocalTime today = platform::local_time(now);

        const std::string caller_path = state.host_path + "GTUSER.BBS";
        const auto caller             = read_caller_info(caller_path);
        if (!caller)
                return fatal_cannot_open(state, caller_path, caller.failure());
        const DialogueLine line{stream, local, keyboard,
                                !is_local_caller(*caller),
                                settings.idle_seconds};
        const std::string name_of_caller = caller_name(*caller);

        const std::string user_path = user_file_path(state.host_path);
        UserLookup found = find_user_record(user_path, name_of_caller);
        if (found.result == Lookup::failed)
                return fatal_cannot_open(state, user_path, found.failure);
        if (found.result == Lookup::missing)
                return fatal_cannot_locate(state, name_of_caller, user_path,
                                           NOTICE_NO_USER);
        UserRecord& user       = found.record;
        const std::string name = platform::field_text(user.name);

        // The history record is looked at (and made) only for a caller who
        // is neither excluded nor on the day of the first call.
        const AgeingState before =
            decide_ageing(config, user, nullptr, now, today).state;
        if (before == AgeingState::excluded) {
                TextWindow window;
                open_info_window(state.console->screen, window, name);
                win_print(window, ALIGN_CENTRE, 2, colour::blue, colour::yellow,
                          "Has An Access Level");
                win_print(window, ALIGN_CENTRE, 3, colour::blue, colour::yellow,
                          "That Is Excluded From");
                win_print(window, ALIGN_CENTRE, 4, colour::blue, colour::yellow,
                          "Forced Password Change");
                show_info_window(window);
                return ExitCode::done;
        }
        if (before == AgeingState::first_call) {
                show_notice(*state.console, name.c_str(), NOTICE_FIRST_CALL);
                return ExitCode::done;
        }

        const std::string control_path = control_file_path(state.host_path);
        HistoryLookup history          = find_history(control_path, name);
        if (history.result == Lookup::failed)
                return fatal_cannot_open(state, control_path, history.failure);
        const bool first_change = history.result == Lookup::missing;
        bool early              = false;
        if (!first_change) {
                const AgeingDecision decision =
                    decide_ageing(config, user, &history.record, now, today);
                // Offered early, the change is the caller's choice: one
                // not taken leaves the run as if nothing were asked.
                early      = decision.state == AgeingState::days_left;
                bool taken = false;
                if (early &&
                    in_warning_window(decision, platform::warn_days())) {
                        // While the caller is asked, a stop ends the run
                        // with its log line; a hang-up is an answer of no.
                        const platform::CaughtSignals caught;
                        taken =
                            wants_change_now(line, *caller, decision.days_left);
                        if (const auto gone = signal_gone();
                            gone && gone->why == CallerGone::Why::stopped)
                                return end_of_dialogue(state, *gone);
                }
                if (early && !taken) {
                        TextWindow window;
                        open_info_window(state.console->screen, window, name);
                        win_printf(window, ALIGN_CENTRE, 2, colour::blue,
                                   colour::yellow, "Has //W%ld //Ydays",
                                   static_cast<long>(decision.days_left));
                        win_print(window, ALIGN_CENTRE, 3, colour::blue,
                                  colour::yellow,
                                  "Left Before Password Change");
                        win_print(window, ALIGN_CENTRE, 4, colour::blue,
                                  colour::yellow, "Is Required");
                        show_info_window(window);
                        return ExitCode::done;
                }
        }

        // A change is due, or taken early: a line that does not work is
        // refused before any file is changed.
        if (const auto gone = line_gone(line))
                return end_of_dialogue(state, *gone);
        // The sysop's policy, when set, is had whole before anything is
        // asked or written.
        std::optional<PasswordPolicy> policy;
        if (const int strength = platform::least_strength(); strength > 0) {
                auto loaded = load_password_policy(
                    strength, state.host_path, name, find_sysop_name(state));
                if (const auto* failed =
                        std::get_if<PolicyUnavailable>(&loaded))
                        return fatal_cannot_open(state, failed->what,
                                                 failed->failure);
                policy = std::move(std::get<PasswordPolicy>(loaded));
        }
        if (first_change) {
                history = create_history(control_path, user, history.offset,
                                         platform::wall_clock_now());
                if (history.result == Lookup::failed)
                        return fatal_cannot_open(state, control_path,
                                                 history.failure);
        }
        Caller changing{*caller, user, history.record};
        return change_password(state, line, config, changing, history.offset,
                               today, policy ? &*policy : nullptr,
                               early ? MessageFile::skipped
                                     : MessageFile::shown);
}
