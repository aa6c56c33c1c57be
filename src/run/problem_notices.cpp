/*
 * Turns a host or configuration problem into what the sysop is told and the exit code for the run.
 * Each problem is a variant: the functions test its alternatives in turn and return at the first
 * match, and the last case has no test of its own. Values that are too long go to refuse_value and
 * files that failed to open go to the notices, while an unconfirmed write of the control file gets
 * a window of its own.
 */
#include "run/problem_notices.h"

#include "run/notice_window.h"
#include "run/notices.h"
#include "run/refusal.h"
#include "run/run_state.h"
#include "run/sysop_console.h"
#include "screen/tones.h"

namespace {

// The record is in the file, but the disk did not confirm it: the sysop is
// told so, not that nothing was written. Drawn and sounded as a failed open.
ExitCode stop_unconfirmed(const SysopConsole& console,
                          const std::string& file_name)
{
        const std::string told =
            file_name + " Was Written, But The Disk Did Not Confirm It";
        show_notice_window(console.screen,
                           {
                               {{}, {told.c_str(), colour::yellow}, {}}
        });
        console.streams.write_stderr_line(told);
        // From 800 Hz down by 75 this gives ten tones, the last at 125 Hz, about half a second in
        // all.
        play_falling_tones(console.speaker, console.screen, 800, 75);
        return ExitCode::cannot_open;
}

} // namespace

ExitCode tell_host_problem(const SysopConsole& console,
                           const HostProblem& problem)
{
        // A type apart from TooLong, though refused the same way, so that this case can end with
        // no_gtpath instead of cannot_open.
        if (const auto* gtpath = std::get_if<GtpathTooLong>(&problem))
                return refuse_value(console, gtpath->value,
                                    ExitCode::no_gtpath);
        if (const auto* value = std::get_if<TooLong>(&problem))
                return refuse_value(console, *value, ExitCode::cannot_open);
        if (const auto* failed = std::get_if<GtCnfFailed>(&problem)) {
                show_notice(console, failed->path.c_str(), NOTICE_CANNOT_OPEN,
                            failed->failure);
                return ExitCode::cannot_open;
        }
        // Whatever matched none of the tests gets the GTPATH notice, so a new alternative of
        // HostProblem needs its own test above.
        show_notice(console, nullptr, NOTICE_NO_GTPATH);
        return ExitCode::no_gtpath;
}

ExitCode tell_config_problem(const RunState& state,
                             const ConfigProblem& problem)
{
        if (const auto* value = std::get_if<TooLong>(&problem))
                return refuse_value(*state.console, *value,
                                    ExitCode::cannot_open);
        if (const auto* failed = std::get_if<GtCnfFailed>(&problem))
                return stop_cannot_open(state, failed->path, failed->failure);
        if (std::holds_alternative<ControlFileUnconfirmed>(problem))
                return stop_unconfirmed(*state.console, "ROTAKEY.CTL");
        // std::get throws std::bad_variant_access for another alternative, so a new one must be
        // tested for before this. The notice names the file alone; the path built from host_path
        // serves the standard-error line.
        return stop_cannot_open(state, "ROTAKEY.CTL",
                                control_file_path(state.host_path),
                                std::get<ControlFileFailed>(problem).failure);
}
