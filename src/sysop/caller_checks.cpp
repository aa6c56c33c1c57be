/*
 * Works out what a run would meet on the caller's side and reports it as verdicts on the shared
 * CheckState. check_caller reads GTUSER.BBS into state.caller, and check_caller_line looks there
 * to see whether a named line is needed at all, so it has to come second. Both rely on the host
 * path and the configuration having been filled in before; without the first check_caller gives no
 * verdict, and without the second the line check falls back to COM2.
 */
#include "sysop/caller_checks.h"

#include "host/com_port.h"
#include "platform/dos/dos_file.h"
#include "platform/line/caller_line.h"
#include "platform/process/environment.h"
#include "records/caller_info.h"
#include "sysop/check_state.h"
#include "sysop/sysop_output.h"

#include <cstdint>
#include <string>

namespace {

// ROTAKEY_LINE as the sysop set it; unset and empty alike leave the line
// to the COM Port.
bool line_named()
{
        return !platform::get_env("ROTAKEY_LINE").value_or("").empty();
}

// The line a run would open: ROTAKEY_LINE as the sysop set it, else the
// device of the configured COM Port, named with the port it stands for.
std::string line_with_port(const CheckState& state, const std::string& name)
{
        if (line_named())
                return name;
        if (!state.config)
                return name + " (COM2: no configuration to name the COM Port)";
        const std::int16_t port = state.config->com_port;
        std::string named =
            name + " (" + com_port_name(port) + " at " + uart_base_text(port);
        // The help text gives COM2's device to every port value but 1, so a configured 5 adds ",
        // for COM Port 5" to tie the port shown to the sysop's setting.
        if (port != 1 && port != 2)
                named += ", for COM Port " + std::to_string(port);
        return named + ")";
}

} // namespace

void check_caller(CheckState& state)
{
        // With no host directory there is no path to look in; state.caller stays empty.
        if (!state.host_known)
                return;
        // Joined without a separator, so host_path must already end in one.
        const std::string path = state.run.host_path + "GTUSER.BBS";
        if (!platform::file_exists(path)) {
                state.note("GTUSER.BBS " + with_place(path) +
                           " is not there: the host writes it for each "
                           "caller it starts rotakey for");
                return;
        }
        state.caller = read_caller_info(path);
        if (!state.caller) {
                state.problem("GTUSER.BBS " + with_place(path) +
                              " cannot be read: every run would stop");
                return;
        }
        const CallerInfo& caller = *state.caller;
        const std::string name   = caller_name(caller);
        const std::string where =
            is_local_caller(caller)
                ? "local (met on this console)"
                : "remote at " + shown_text(platform::field_text(caller.baud)) +
                      " (met on the caller's line)";
        const std::string found = "GTUSER.BBS " + with_place(path) +
                                  " names the caller " + shown_text(name) +
                                  ", " + where;
        if (!user_exists(state.run.host_path, name))
                state.problem(found + ", who is not in USER.CTL: a run for "
                                      "this caller stops");
        else
                state.ok(found + ", found in USER.CTL");
}

void check_caller_line(CheckState& state)
{
        // Without a configuration nothing names the COM Port: COM2 stands.
        const std::int16_t port   = state.config ? state.config->com_port : 2;
        // The same call that host_run makes, so the check tries the very name a run would open.
        const std::string name    = platform::line_name(com_device(port));
        const std::string refusal = platform::line_refusal(name);
        const std::string shown   = line_with_port(state, name);
        // The order of the tests matters. A refused line is a problem even while GTUSER.BBS names
        // a local caller, because the verdict is about a remote caller's run. The note on an
        // unused line needs ROTAKEY_LINE to be set; a line that came from the COM Port gets a
        // plain ok for a local caller too.
        if (!refusal.empty())
                state.problem(
                    "caller's line " + shown + " " + refusal +
                    ", so a remote caller's run stops with \"Unable To "
                    "Open " +
                    name +
                    "\": set ROTAKEY_LINE to the caller's serial "
                    "port or pseudo-terminal, or fd:N for a "
                    "descriptor the host hands over");
        else if (line_named() && state.caller && is_local_caller(*state.caller))
                state.note("caller's line " + shown +
                           " goes unused: GTUSER.BBS names a local caller, "
                           "whom a run meets on this console alone");
        else if (name.rfind("fd:", 0) == 0)
                state.ok("caller's line " + shown +
                         ", handed over by the host at each call");
        else
                state.ok("caller's line " + shown);
}
