#include "services/logs.h"

#include "platform/dos_file.h"
#include "screen/formatted_text.h"
#include "services/notices.h"
#include "services/run_state.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The names as the sysop gave them, for the notice of a failed write.
std::string report_buffer_name;
std::string activity_log_name;

// A write that fails (a full disk) is handled as a log that could not be
// opened: the sysop is told once and the stream is given up; a report
// whose buffer lacks a line is not posted either.
bool write_or_give_up(std::optional<platform::DosFile>& file,
                      std::int16_t& enabled, const std::string& name,
                      const std::string& bytes)
{
        if (file->write(bytes))
                return true;
        enabled = 0;
        file.reset();
        warn_log_failed(name.c_str());
        return false;
}

// Opens one of the two logs. One that cannot be opened is told to the
// sysop and stays off for the run, which goes on without it.
bool open_log(std::optional<platform::DosFile>& file, std::int16_t& enabled,
              const std::string& name, platform::OpenMode mode)
{
        file = platform::DosFile::open(name, mode, platform::Transfer::text);
        if (!file) {
                warn_log_failed(name.c_str());
                enabled = 0;
                return false;
        }
        enabled = 1;
        return true;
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

void open_report_buffer()
{
        report_buffer_name = run_state.host_path + "VORNEKA\\RKMSGLOG.TXT";
        run_state.report_text.clear();
        open_log(run_state.report_buffer, run_state.report_enabled,
                 report_buffer_name, platform::OpenMode::create_empty);
}

void open_activity_log(const std::string& file_name)
{
        activity_log_name  = file_name;
        const bool existed = platform::file_exists(file_name);
        if (open_log(run_state.activity_log, run_state.log_enabled, file_name,
                     platform::OpenMode::append_create) &&
            !existed)
                log_event("Rotakey Log Started");
}

void report_line(const char* format, ...)
{
        if (run_state.report_enabled == 0 || !run_state.report_buffer)
                return;
        va_list args;
        va_start(args, format);
        std::string text(1, ' ');
        text += format_text_v(format, args);
        va_end(args);
        if (write_or_give_up(run_state.report_buffer, run_state.report_enabled,
                             report_buffer_name, text))
                run_state.report_text += text;
}

void log_event(const char* format, ...)
{
        if (run_state.log_enabled == 0 || !run_state.activity_log)
                return;
        va_list args;
        va_start(args, format);
        const std::string text = format_text_v(format, args);
        va_end(args);
        const platform::LocalTime now =
            platform::local_time(platform::wall_clock_now());
        write_or_give_up(run_state.activity_log, run_state.log_enabled,
                         activity_log_name, log_line(now, text));
}
