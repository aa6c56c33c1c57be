#include "sysop/expire_user.h"

#include "ageing/ageing_decision.h"
#include "control/config_file.h"
#include "platform/dos/dos_file.h"
#include "records/history_record.h"
#include "records/user_record.h"
#include "run/logs.h"
#include "run/run_state.h"
#include "sysop/sysop_output.h"
#include "sysop/sysop_setup.h"

namespace {

enum class Expiry {
        expired,
        unconfirmed, // written, but the flush to disk failed
        no_history,
        already_due,
};

// Finds the user's record again under the lock and writes only its
// last_change; the lock goes with the file when it is closed. A write that
// fails is taken back by the file layer; a flush that fails leaves the
// record expired on the file, which a run then reads so.
SysopStep<Expiry> expire_history(const std::string& host_path,
                                 const std::string& name)
{
        const std::string path = control_file_path(host_path);
        auto locked            = lock_control_file(host_path);
        if (auto* stop = std::get_if<SysopStop>(&locked))
                return std::move(*stop);
        platform::DosFile* const file = &std::get<platform::DosFile>(locked);
        HistoryRecord history;
        const RecordScan search = seek_history(*file, name, history);
        if (search.failed)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        if (!search.found)
                return Expiry::no_history;
        if (history.last_change == 0)
                return Expiry::already_due;
        if (!write_last_change(*file, *search.found, 0))
                return CommandStop{"Unable To Write " + path +
                                       ". Nothing was changed.",
                                   ExitCode::cannot_open};
        return file->sync() ? Expiry::expired : Expiry::unconfirmed;
}

} // namespace

ExitCode expire_user(const std::string& wanted)
{
        const CommandConsole console;
        RunState state;
        state.console   = &console.told;
        const auto read = read_sysop_config(state);
        if (const auto* stop = std::get_if<SysopStop>(&read))
                return sysop_stop(*stop);
        const ConfigRecord& config = std::get<ConfigRecord>(read);

        // The history record is the user's as USER.CTL spells the name.
        const std::string user_path = user_file_path(state.host_path);
        const UserLookup user       = find_user_record(user_path, wanted);
        if (user.result == Lookup::failed)
                return sysop_stop("Unable To Open " + user_path,
                                  ExitCode::cannot_open);
        if (user.result == Lookup::missing)
                return sysop_stop("Unable To Locate " + wanted + " in " +
                                      user_path,
                                  ExitCode::no_user);
        const std::string name  = platform::field_text(user.record.name);
        const std::string shown = shown_text(name);
        // An excluded level is never asked: the record is expired all the
        // same, so the change is asked once the level is no longer excluded.
        const char level = user.record.access_level;
        const std::string when =
            is_excluded(config, level)
                ? "The level " + shown_text(std::string(1, level)) +
                      " is excluded, so no call asks for a new password "
                      "while it stays excluded; the first call after that "
                      "does."
                : "The next call asks for a new password.";

        const auto expiry = expire_history(state.host_path, name);
        if (const auto* stop = std::get_if<SysopStop>(&expiry))
                return sysop_stop(*stop);
        switch (std::get<Expiry>(expiry)) {
        case Expiry::no_history:
                print_line(shown +
                           " has no history record yet, so nothing "
                           "was changed. " +
                           when);
                return ExitCode::done;
        case Expiry::already_due:
                print_line("The password of " + shown +
                           " was expired already, so nothing was changed. " +
                           when);
                return ExitCode::done;
        case Expiry::expired:
        case Expiry::unconfirmed:
                break;
        }
        // The record is expired on the file either way: the log says so.
        if (config.text_log_on != 0)
                open_activity_log(state,
                                  platform::field_text(config.text_log_file));
        log_event(state, "%s Password Expired By The Sysop", name.c_str());
        print_line("The password of " + shown + " is expired. " + when);
        if (std::get<Expiry>(expiry) == Expiry::expired)
                return ExitCode::done;
        return sysop_stop("The expiry was written to " +
                              control_file_path(state.host_path) +
                              ", but the disk did not confirm it. A crash or "
                              "a power loss may still undo it.",
                          ExitCode::cannot_open);
}
