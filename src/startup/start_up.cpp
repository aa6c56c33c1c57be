#include "startup/start_up.h"

#include "ageing/run_ageing.h"
#include "control/config_file.h"
#include "editor/config_editor.h"
#include "host/com_port.h"
#include "host/host_environment.h"
#include "platform/console/terminal_console.h"
#include "platform/dos/text_case.h"
#include "platform/line/caller_line.h"
#include "platform/line/caller_stream.h"
#include "platform/line/settings_check.h"
#include "platform/process/process_guard.h"
#include "run/logs.h"
#include "run/notices.h"
#include "run/problem_notices.h"
#include "run/refusal.h"
#include "run/run_state.h"
#include "run/sysop_console.h"
#include "run/sysop_key.h"
#include "screen/keys.h"
#include "startup/default_config_window.h"
#include "startup/program_options.h"
#include "sysop/sysop_commands.h"

#include <cstring>
#include <variant>

namespace {

struct CommandWord
{
        const char* word;
        std::size_t compared;
};

constexpr CommandWord command_words[] = {
    {"CONFIG",  6},
    {"/CONFIG", 7},
    {"-CONFIG", 7},
};

bool asks_for_editor(int argc, char** argv)
{
        for (int i = 1; i < argc; ++i)
                if (is_config_word(argv[i]))
                        return true;
        return false;
}

// A first start: the default record is saved whole before the sysop is
// asked anything, so a first start that ends while it waits leaves a whole
// control file, never an empty one. A wait that may end unanswered says so
// in the log.
ExitCode edit_default_config(ConfigRecord& record, RunState& state,
                             platform::LocalConsole& console,
                             const LocalKeys& keys)
{
        if (keys.limit_seconds > 0 && record.text_log_on != 0)
                open_activity_log(state,
                                  platform::field_text(record.text_log_file));
        take_notice_pause(state);
        if (const auto ended = show_default_config_message(console, keys))
                return tell_key_wait_ended(state, *ended);
        return config_editor(record, state, console, console, keys);
}

// The run the host starts, the ageing run or the editor. Every way it ends
// is decided here: each step gives what happened, and a step that stops
// the run is told to the sysop before its exit code goes.
ExitCode host_run(int argc, char** argv, RunState& state,
                  platform::LocalConsole& console)
{
        ConfigRecord record;
        // Refused before any file is opened, so a wrong value changes nothing.
        if (const auto bad = platform::check_settings())
                return refuse_setting(*state.console, *bad);
        const platform::LineSettings settings = platform::line_settings();
        const auto host                       = read_host_environment();
        if (const auto* problem = std::get_if<HostProblem>(&host))
                return tell_host_problem(*state.console, *problem);
        state.host_path = std::get<HostPaths>(host).host_path;
        state.bb_dir    = std::get<HostPaths>(host).bb_dir;
        // Started by the host, the program holds the caller's line: a wait
        // for the sysop (a first start's default configuration) is bounded.
        const bool editor = asks_for_editor(argc, argv);
        const LocalKeys keys{console, editor ? 0 : settings.idle_seconds};
        const auto loaded = load_config(record, state.host_path);
        if (const auto* problem = std::get_if<ConfigProblem>(&loaded))
                return tell_config_problem(state, *problem);
        switch (std::get<ConfigLoad>(loaded)) {
        case ConfigLoad::foreign:
                return ExitCode::done; // a foreign file is left alone
        case ConfigLoad::made_default:
                return edit_default_config(record, state, console, keys);
        case ConfigLoad::loaded:
                break;
        }
        if (record.message_log_on != 0)
                open_report_buffer(state);
        if (record.text_log_on != 0)
                open_activity_log(state,
                                  platform::field_text(record.text_log_file));
        // The notices of both logs make the caller wait once.
        take_notice_pause(state);

        if (editor)
                return config_editor(record, state, console, console, keys);
        // The configured COM Port chooses the line's device when
        // ROTAKEY_LINE names none. The line lives for the whole dialogue; on
        // the way out it sends what is left and is put back as it was.
        platform::CallerStream line(
            platform::line_name(com_device(record.com_port)), settings);
        return run_ageing(record, state, line, console, console, settings);
}

} // namespace

bool is_config_word(const char* argument)
{
        const std::size_t length = std::strlen(argument);
        for (const CommandWord& word : command_words) {
                if (length < word.compared)
                        continue;
                if (to_upper(std::string_view(argument, word.compared)) ==
                    word.word)
                        return true;
        }
        return false;
}

ExitCode start_up(int argc, char** argv)
{
        // Before any file is opened: none may land on a closed descriptor
        // 0 to 2, and no core file may hold a password.
        platform::guard_standard_descriptors();
        platform::forbid_core_dumps();
        if (const auto answered = answer_program_option(argc, argv))
                return *answered;
        if (argc >= 2 && is_sysop_command(argv[1]))
                return run_sysop_command(argc, argv);
        // The console lives for the whole run; on the way out it puts the
        // terminal back as it was.
        const auto console = platform::make_system_console();
        const SysopConsole told{*console, *console, *console};
        RunState state;
        state.console = &told;
        return host_run(argc, argv, state, *console);
}
