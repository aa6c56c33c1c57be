#include "sysop/expire_user.h"

#include "ageing/ageing_decision.h"
#include "control/config_file.h"
#include "platform/dos_file.h"
#include "records/history_record.h"
#include "records/user_record.h"
#include "run/logs.h"
#include "run/run_state.h"
#include "sysop/sysop_output.h"
#include "sysop/sysop_setup.h"

namespace {

enum class Expiry { expired, no_history, already_due };

// Finds the user's record again under the lock and writes only its
// last_change; the lock goes with the file when it is closed.
SysopStep<Expiry> expire_history(const std::string& host_path,
                                 const std::string& name)
{
        const std::string path = control_file_path(host_path);
        auto file              = platform::DosFile::open(
            path, platform::OpenMode::read_write, platform::Transfer::binary);
        if (!file)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        if (!file->lock(platform::LockKind::exclusive))
                return CommandStop{path + " is held by another run: nothing "
                                          "was changed, try again",
                                   ExitCode::cannot_open};
        HistoryRecord history;
        const RecordScan search = seek_history(*file, name, history);
        if (search.failed)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        if (!search.found)
                return Expiry::no_history;
        if (history.last_change == 0)
                return Expiry::already_due;
        std::uint8_t never[4] = {};
        if (!file->seek(*search.found +
                        std::int64_t{history_record::last_change}) ||
            !file->write(never, sizeof never) || !file->sync())
                return CommandStop{"Unable To Write " + path,
                                   ExitCode::cannot_open};
        return Expiry::expired;
}

} // namespace

ExitCode expire_user(int argc, char** argv)
{
        const std::string wanted = name_argument(argc, argv, 2);
        RunState state;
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
        const std::string name = platform::field_text(user.record.name);
        // An excluded level is never asked: the record is expired all the
        // same, so the change is asked once the level is no longer excluded.
        const char level    = user.record.access_level;
        const bool excluded = is_excluded(config, level);
        const std::string when =
            excluded
                ? "the level " + shown_text(std::string(1, level)) +
                      " is excluded: no call asks for a new password while "
                      "it stays excluded, the first call after that does"
                : "the next call asks for a new password";

        const auto expiry = expire_history(state.host_path, name);
        if (const auto* stop = std::get_if<SysopStop>(&expiry))
                return sysop_stop(*stop);
        switch (std::get<Expiry>(expiry)) {
        case Expiry::no_history:
                print_line(shown_text(name) + " has no history record yet: " +
                           (excluded ? when : when + " already") +
                           "; nothing changed");
                return ExitCode::done;
        case Expiry::already_due:
                print_line(shown_text(name) + " is expired already: " + when +
                           "; nothing changed");
                return ExitCode::done;
        case Expiry::expired:
                break;
        }
        if (config.text_log_on != 0)
                open_activity_log(state,
                                  platform::field_text(config.text_log_file));
        log_event(state, "%s Password Expired By The Sysop", name.c_str());
        print_line(shown_text(name) + ": password expired; " + when);
        return ExitCode::done;
}
