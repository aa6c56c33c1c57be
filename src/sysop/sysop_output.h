// What the sysop's commands print: plain lines on standard output, a reason
// on standard error when they stop.
#pragma once

#include "run/exit_code.h"

#include "host/host_environment.h"
#include "platform/console/terminal_console.h"
#include "run/sysop_console.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>

// Bytes of the host's records as this terminal or file shows them: UTF-8
// when the locale says so, ASCII otherwise.
std::string shown_text(std::string_view cp437);

// A count and its noun, singular for one: "1 record", "2 records".
std::string counted(long long count, const char* one, const char* many);

// One line on standard output.
void print_line(const std::string& line);

// Flushes standard output at the end of a command. An answer that did not
// all reach it (a full disk, a closed pipe) is an error: its reason goes to
// standard error, and a command that had finished gives
// ExitCode::no_output instead; any other code is kept.
[[nodiscard]] ExitCode finish_standard_output(ExitCode exit_code);

// The console of a command, which draws no screen and sounds nothing: what
// a run tells the sysop there reaches standard error alone.
struct CommandConsole
{
        std::unique_ptr<platform::LocalConsole> parts =
            platform::make_headless_console();
        SysopConsole told{*parts, *parts, *parts};
};

// A reason of the command's own to stop, and its exit code.
struct CommandStop
{
        std::string message;
        ExitCode exit_code;
};

// Why a sysop's command stops early: a reason of its own, or the host,
// which it meets as a run does.
using SysopStop = std::variant<CommandStop, HostProblem>;

// What a step of a command gives: its value, or why the command stops.
template <class Value>
using SysopStep = std::variant<Value, SysopStop>;

// "rotakey: " and the message on standard error; gives `exit_code`, which
// the command ends with.
[[nodiscard]] ExitCode sysop_stop(const std::string& message,
                                  ExitCode exit_code);

// The same for either reason; the host's problem is told as a run tells it.
[[nodiscard]] ExitCode sysop_stop(const SysopStop& stop);
