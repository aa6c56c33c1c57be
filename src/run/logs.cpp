#include "run/logs.h"

#include "platform/dos/dos_file.h"
#include "platform/process/held_signals.h"
#include "run/notices.h"
#include "run/run_state.h"
#include "run/sysop_console.h"
#include "screen/formatted_text.h"

#include <cstdarg>
#include <cstdio>

namespace {

// A write that fails (a full disk) is handled as a log that could not be
// opened: the sysop is told once and the stream is given up. While signals
// are held for a change, the notice's pause is owed, and taken once the
// hold ends.
bool write_or_give_up(RunState& state, LogFile& log, const std::string& bytes)
{
        if (log.file->write(bytes))
                return true;
        const auto failure = log.file->failure();
        log.file.reset();
        warn_log_failed(state, log.name.c_str(), failure);
        if (!platform::signals_held())
                take_notice_pause(state);
        return false;
}

// Opens one of the two logs. One that cannot be opened is told to the
// sysop and stays off for the run, which goes on without it once the
// notice's pause is taken (take_notice_pause). A link that is refused is
// named as such on standard error first.
bool open_log(RunState& state, LogFile& log, platform::OpenMode mode,
              platform::Links links = platform::Links::follow)
{
        auto opened =
            platform::DosFile::open(log.name, mode, platform::Transfer::text,
                                    platform::Owner::system, links);
        if (!opened) {
                log.file.reset();
                if (links == platform::Links::refuse &&
                    platform::is_symbolic_link(log.name))
                        state.console->streams.write_stderr_line(
                            log.name +
                            " is a symbolic link and is not followed");
                warn_log_failed(state, log.name.c_str(), opened.failure());
                return false;
        }
        log.file = std::move(opened);
        return true;
}

// A blank and the formatted text, to the buffer file when it is open.
std::string write_report_line(RunState& state, const char* format, va_list args)
{
        std::string text(1, ' ');
        text += format_text_v(format, args);
        if (state.report_buffer.file)
                write_or_give_up(state, state.report_buffer, text);
        return text;
}

} // namespace

std::string log_line(const platform::LocalTime& when, std::string_view text)
{
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%d-%02d-%d %02d:%02d  ", when.month,
                      when.day, when.year_since_1900, when.hour, when.minute);
        std::string line = stamp;
        line.append(text);
        line += '\n';
        return line;
}

void open_report_buffer(RunState& state)
{
        state.report_buffer.name = state.host_path + "VORNEKA\\RKMSGLOG.TXT";
        state.report_on          = true;
        // Emptied at every start: through a link it would empty the file
        // the link points to.
        open_log(state, state.report_buffer, platform::OpenMode::create_empty,
                 platform::Links::refuse);
}

void open_activity_log(RunState& state, const std::string& file_name)
{
        state.activity_log.name = file_name;
        const bool existed      = platform::file_exists(file_name);
        if (open_log(state, state.activity_log,
                     platform::OpenMode::append_create) &&
            !existed)
                log_event(state, "Rotakey Log Started");
}

void report_line(RunState& state, const char* format, ...)
{
        if (!state.report_on)
                return;
        va_list args;
        va_start(args, format);
        write_report_line(state, format, args);
        va_end(args);
}

void report_line(RunState& state, std::string& text, const char* format, ...)
{
        if (!state.report_on)
                return;
        va_list args;
        va_start(args, format);
        // The report is posted from the run's own text: a buffer file that
        // fails costs that file only.
        text += write_report_line(state, format, args);
        va_end(args);
}

void log_event(RunState& state, const char* format, ...)
{
        if (!state.activity_log.file)
                return;
        va_list args;
        va_start(args, format);
        const std::string text = format_text_v(format, args);
        va_end(args);
        const platform::LocalTime now =
            platform::local_time(platform::wall_clock_now());
        write_or_give_up(state, state.activity_log, log_line(now, text));
}
