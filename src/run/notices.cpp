/*
 * Turns the failures of a run into what the sysop and the host learn of them: a red window, a line
 * on standard error, falling tones, log and report lines and an exit code. Notices from the table
 * go through present_notice; a report that was not posted and a lost caller build their own rows.
 * The pause owed to the sysop is kept in RunState, set by the two warnings and cleared by
 * take_notice_pause. The functions that return an ExitCode do not end the process but leave that
 * to their caller.
 */
#include "run/notices.h"

#include "platform/process/held_signals.h"
#include "run/drive_note.h"
#include "run/logs.h"
#include "run/notice_window.h"
#include "run/run_state.h"
#include "run/sysop_console.h"
#include "screen/tones.h"
#include "screen/window.h"
#include "version.h"

#include <algorithm>

namespace {

using colour::white;
using colour::yellow;

// A tone step of 0 marks a silent notice, for which present_notice skips the tones.
constexpr int no_tone = 0;

// One row of a notice: a fixed text, or the caller's text (null) shown
// through the colour codes or character for character.
enum class Shown { fixed, coded, plain };

struct NoticeLine
{
        Shown shown;
        const char* text;
        int foreground;
};

struct Notice
{
        int code;
        NoticeLine rows[3]; // window rows 1 to 3; a null fixed text is none
        int tone_step;
};

// File names are plain, so that no character in them is taken for a colour code; the other
// inserted texts are coded. The colour 0 of the empty rows is never used, because the window skips
// a row without text.
constexpr Notice notices[] = {
    {NOTICE_FIRST_CALL,
     {{Shown::fixed, "Today Is The First Call For", white},
      {Shown::coded, nullptr, yellow},
      {Shown::fixed, "No Need To Change Passwords", white}},
     no_tone},
    {NOTICE_NO_GTPATH,
     {{Shown::fixed, nullptr, 0},
      {Shown::fixed, "GTPATH Environment Variable", white},
      {Shown::fixed, "Has Not Been Set", white}},
     50     },
    {NOTICE_CANNOT_OPEN,
     {{Shown::fixed, nullptr, 0},
      {Shown::fixed, "Unable To Open", yellow},
      {Shown::plain, nullptr, white}},
     75     },
    {NOTICE_NO_USER,
     {{Shown::fixed, nullptr, 0},
      {Shown::fixed, "Unable To Locate USER.CTL Entry For", yellow},
      {Shown::coded, nullptr, white}},
     100    },
    {NOTICE_LOG_FAILED,
     {{Shown::fixed, "Unable To Rotakey Log File", yellow},
      {Shown::plain, nullptr, white},
      {Shown::fixed, "Logging Will Not Be Activated This Session", yellow}},
     75     },
    {NOTICE_NO_HISTORY,
     {{Shown::fixed, nullptr, 0},
      {Shown::fixed, "Unable To Locate ROTAKEY.CTL Entry For", yellow},
      {Shown::coded, nullptr, white}},
     100    },
};

// The first entry with the code wins. The pointer leads into the constant table, so it stays good
// for the whole run; null means that the code has no entry.
const Notice* find_notice(int code)
{
        for (const Notice& notice : notices)
                if (notice.code == code)
                        return &notice;
        return nullptr;
}

// The notice's rows as one line for standard error.
std::string notice_line(const Notice& notice, const char* text)
{
        std::string line;
        for (const NoticeLine& row : notice.rows) {
                std::string shown;
                if (row.shown == Shown::fixed)
                        shown = row.text != nullptr ? row.text : "";
                else
                        shown = row.shown == Shown::coded
                                    ? without_colour_codes(text)
                                    : text;
                // Empty rows leave no double blank: NOTICE_CANNOT_OPEN with A.CTL gives "Unable To
                // Open A.CTL", without a blank in front for its empty first row.
                if (shown.empty())
                        continue;
                if (!line.empty())
                        line += ' ';
                line += shown;
        }
        return line;
}

// Draws the notice and sounds its tones. A code outside the table gets the
// bare window and no tone. A file's notice tells the host where the file at
// `dos_path` lies and why it cannot be had.
void present_notice(const SysopConsole& console, const char* text, int code,
                    const std::string& host_path, const std::string& dos_path,
                    const std::optional<platform::FileFailure>& failure)
{
        const Notice* notice = find_notice(code);
        // Must come before the text is used below: making a std::string from a null pointer is
        // undefined.
        if (text == nullptr)
                text = "";
        // The rows start without text, and the loop does not run for an unknown code, which leaves
        // the window bare.
        std::array<NoticeRow, 3> rows{};
        for (std::size_t i = 0; notice != nullptr && i < rows.size(); ++i) {
                const NoticeLine& line = notice->rows[i];
                // Fixed texts go through the colour codes as well; only a plain row is printed
                // character for character.
                rows[i] = {line.shown == Shown::fixed ? line.text : text,
                           line.foreground, line.shown != Shown::plain};
        }
        show_notice_window(console.screen, rows);
        std::string line = notice != nullptr ? notice_line(*notice, text) : "";
        std::string drive;
        if (code == NOTICE_CANNOT_OPEN || code == NOTICE_LOG_FAILED) {
                // Kept apart from the line, because a drive note that is not empty also decides
                // whether the line is repeated after the screen.
                drive = unmapped_drive_note(text, host_path);
                line += open_failure_note(dos_path, failure) + drive;
        }
        auto& streams = console.streams;
        if (notice != nullptr)
                streams.write_stderr_line(line);
        // The window cannot name the setting; the sysop at the screen reads
        // it below the screen once the run has left it.
        if (notice != nullptr && !drive.empty())
                streams.write_after_screen(line);
        if (notice != nullptr && notice->tone_step != no_tone)
                play_falling_tones(console.speaker, console.screen, 800,
                                   notice->tone_step);
}

} // namespace

void show_notice(const SysopConsole& console, const char* text, int code,
                 const std::optional<platform::FileFailure>& failure)
{
        // No host path is known here, so the text itself serves as the path of the file.
        present_notice(console, text, code, "", text != nullptr ? text : "",
                       failure);
}

void warn_log_failed(RunState& state, const char* file_name,
                     const std::optional<platform::FileFailure>& failure)
{
        // The new window covers the same rows as the last notice, so half of a pause still owed is
        // taken first. With 6500 ms owed, the old notice stays for 3250 ms more and 3250 ms remain
        // owed for the new one: two notices together cost no more than one.
        if (state.notice_pause_owed_ms > 0) {
                const int half = state.notice_pause_owed_ms / 2;
                state.console->screen.delay(half);
                state.notice_pause_owed_ms -= half;
        } else {
                state.notice_pause_owed_ms = notice_pause_ms;
        }
        present_notice(*state.console, file_name, NOTICE_LOG_FAILED,
                       state.host_path, file_name != nullptr ? file_name : "",
                       failure);
}

void take_notice_pause(RunState& state)
{
        if (state.notice_pause_owed_ms > 0)
                state.console->screen.delay(state.notice_pause_owed_ms);
        // Clearing the debt makes a second call return at once.
        state.notice_pause_owed_ms = 0;
}

void warn_report_not_posted(RunState& state, const std::string& file_name,
                            const std::optional<platform::FileFailure>& failure)
{
        const SysopConsole& console = *state.console;
        // Only the fixed text is coded; the file name keeps the default and is shown as it stands.
        // The rows borrow its characters, so file_name must live until the window is drawn.
        const std::array<NoticeRow, 3> rows{
            {{}, {"Unable To Open", yellow, true}, {file_name.c_str(), white}}
        };
        show_notice_window(console.screen, rows);
        console.streams.write_stderr_line(
            "Unable To Open " + file_name +
            open_failure_note(file_name, failure));
        play_falling_tones(console.speaker, console.screen, 400, 75);
        // The lines are written before the pause: while signals are held
        // for a change, the pause is owed, and taken once the hold ends.
        log_event(state, "*ERROR* Unable To Open %s", file_name.c_str());
        // If the write before this one failed, the log has been given up and this call does
        // nothing.
        log_event(state, "        No Message Log Written");
        // Raises the debt to at least 6500 ms instead of adding to it: 3250 ms still owed become
        // 6500, not 9750.
        state.notice_pause_owed_ms =
            std::max(state.notice_pause_owed_ms, notice_pause_ms);
        if (!platform::signals_held())
                take_notice_pause(state);
}

void fatal_trace_cannot_open(RunState& state, const std::string& file_name)
{
        log_event(state, "*ERROR* Unable To Open %s", file_name.c_str());
        report_line(state, "\n Rotakey Detected A Fatal Error\n\n");
        report_line(state, " Unable To Open %s\n\n", file_name.c_str());
        report_line(state, "\n     Sincerely,\n\n    ");
        // report_line puts a blank before each text. With the four blanks that end the text above,
        // the signature is indented by five, like "Sincerely,". The "%s" keeps a percent sign in
        // the signature from being read as a format.
        report_line(state, "%s", program_signature);
}

void fatal_trace_cannot_locate(RunState& state, const std::string& name,
                               const std::string& file_name)
{
        // Either trace may be dropped without a word: log_event needs an open activity log, and
        // report_line needs the report switched on.
        log_event(state, "*ERROR* Unable To Locate %s in %s", name.c_str(),
                  file_name.c_str());
        report_line(state, "\n Rotakey Detected A Fatal Error\n\n");
        report_line(state, " Unable To Locate %s in %s\n\n", name.c_str(),
                    file_name.c_str());
        report_line(state, "\n     Sincerely,\n\n    ");
        report_line(state, "%s", program_signature);
}

ExitCode stop_cannot_open(const RunState& state, const std::string& file_name,
                          const std::optional<platform::FileFailure>& failure)
{
        // The name shown is also the path at which the file was looked for.
        return stop_cannot_open(state, file_name, file_name, failure);
}

ExitCode stop_cannot_open(const RunState& state, const std::string& file_name,
                          const std::string& dos_path,
                          const std::optional<platform::FileFailure>& failure)
{
        // file_name is what the sysop reads and what the drive note is judged by; dos_path serves
        // only the note on why the call failed.
        present_notice(*state.console, file_name.c_str(), NOTICE_CANNOT_OPEN,
                       state.host_path, dos_path, failure);
        return ExitCode::cannot_open;
}

ExitCode fatal_cannot_open(RunState& state, const std::string& file_name,
                           const std::optional<platform::FileFailure>& failure)
{
        // Traced first: should a log write fail here, its own notice is covered by the fatal one,
        // which stays on the screen.
        fatal_trace_cannot_open(state, file_name);
        return stop_cannot_open(state, file_name, failure);
}

ExitCode fatal_cannot_locate(RunState& state, const std::string& name,
                             const std::string& file_name, NoticeCode code)
{
        fatal_trace_cannot_locate(state, name, file_name);
        show_notice(*state.console, name.c_str(), code);
        // Any code other than NOTICE_NO_USER ends as no_history, so a new kind of missing entry
        // needs its own case here.
        return code == NOTICE_NO_USER ? ExitCode::no_user
                                      : ExitCode::no_history;
}

ExitCode caller_gone(RunState& state, const std::string& event)
{
        log_event(state, "%s", event.c_str());
        // The host learns the reason without the log's error mark.
        const std::string mark = "*ERROR* ";
        // rfind from position 0 finds the mark only at the very start. Its 8 characters are then
        // cut off; an event without it goes out whole.
        state.console->streams.write_stderr_line(
            event.rfind(mark, 0) == 0 ? event.substr(mark.size()) : event);
        return ExitCode::caller_gone;
}

ExitCode caller_lost(RunState& state, const std::string& event)
{
        // The log and the host are served before the window is drawn, so a failed log's notice
        // cannot cover the reason shown here.
        const ExitCode code    = caller_gone(state, event);
        const std::string mark = "*ERROR* ";
        // Kept in a named string, because the window row holds only a pointer to its characters.
        const std::string why =
            event.rfind(mark, 0) == 0 ? event.substr(mark.size()) : event;
        const SysopConsole& console = *state.console;
        const std::array<NoticeRow, 3> rows{
            {{}, {why.c_str(), yellow}, {"Password Not Changed", white}}
        };
        show_notice_window(console.screen, rows);
        play_falling_tones(console.speaker, console.screen, 800, 75);
        return code;
}

ExitCode no_sysop_key(RunState& state, int seconds)
{
        log_event(state, "*ERROR* No Sysop Key For %d Seconds", seconds);
        // The host reads a normal end, status 0, although the log line bears the error mark.
        return ExitCode::done;
}
