#include "sysop/expire_sweep.h"

#include "ageing/ageing_decision.h"
#include "control/config_file.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/record_bytes.h"
#include "platform/process/held_signals.h"
#include "records/history_record.h"
#include "records/name_match.h"
#include "records/record_scan.h"
#include "records/user_record.h"
#include "run/logs.h"
#include "run/run_state.h"
#include "sysop/sysop_output.h"
#include "sysop/sysop_setup.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A history record to expire, and the last_change it had.
struct Mark
{
        std::int64_t at;
        std::int32_t last_change;
};

struct Sweep
{
        long long marked      = 0;
        long long never_seen  = 0;
        long long excluded    = 0;
        long long due_already = 0;
        bool confirmed        = true; // the flush to disk succeeded
};

// The users that the sweep is to expire, by name key: the first record of
// a name is the user a run finds, whatever records of that name follow.
class Chosen
{
public:
        // Takes the record in `bytes`, to expire or not; false when it is
        // not the first of its name, and so not a user.
        bool add(std::string_view bytes, bool chosen)
        {
                return users_
                    .try_emplace(name_key(stored_text(
                                     bytes.substr(user_record::name, 31))),
                                 chosen)
                    .second;
        }

        // True the first time the record named `name` is met for a user
        // to expire: the run takes the first record of a name.
        bool take(std::string_view name)
        {
                const auto at = users_.find(name_key(name));
                if (at == users_.end() || !at->second)
                        return false;
                at->second = false;
                return true;
        }

private:
        std::unordered_map<std::string, bool> users_;
};

// Writes last_change of the first `count` records of `marks`: 0 to expire
// them, else the one each had. Gives how many were written before the
// first that failed (which the file layer takes back).
std::size_t write_marks(platform::DosFile& file, const std::vector<Mark>& marks,
                        std::size_t count, bool expire)
{
        for (std::size_t i = 0; i < count; ++i) {
                const Mark& mark = marks[i];
                if (!write_last_change(file, mark.at,
                                       expire ? 0 : mark.last_change))
                        return i;
        }
        return count;
}

SysopStep<Sweep> sweep(const std::string& host_path, const ConfigRecord& config,
                       const SweepChoice& choose)
{
        const std::string path = control_file_path(host_path);
        auto locked            = lock_control_file(host_path);
        if (auto* stop = std::get_if<SysopStop>(&locked))
                return std::move(*stop);
        platform::DosFile* const file = &std::get<platform::DosFile>(locked);

        Sweep counts;
        Chosen chosen;
        long long wanted            = 0;
        const std::string user_path = user_file_path(host_path);
        auto users                  = platform::DosFile::open(
            user_path, platform::OpenMode::read, platform::Transfer::binary);
        if (!users ||
            scan_records(*users, 0, user_record::size, [&](std::string_view b) {
                    if (!choose(b))
                            chosen.add(b, false);
                    else if (is_excluded(config, b[user_record::access_level]))
                            counts.excluded += chosen.add(b, false) ? 1 : 0;
                    else
                            wanted += chosen.add(b, true) ? 1 : 0;
                    return false;
            }).failed)
                return CommandStop{"Unable To Open " + user_path,
                                   ExitCode::cannot_open};

        std::vector<Mark> marks;
        std::int64_t at = history_record::first;
        if (scan_history(*file, [&](std::string_view b) {
                    if (chosen.take(history_name(b))) {
                            const std::int32_t last =
                                decode_history(b).last_change;
                            if (last == 0)
                                    ++counts.due_already;
                            else
                                    marks.push_back({at, last});
                    }
                    at += history_record::size;
                    return false;
            }).failed)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        counts.marked     = static_cast<long long>(marks.size());
        counts.never_seen = wanted - counts.marked - counts.due_already;
        if (marks.empty())
                return counts;

        // The sweep is finished or taken back before a signal ends it.
        const platform::HeldSignals held;
        const std::size_t written =
            write_marks(*file, marks, marks.size(), true);
        if (written < marks.size()) {
                if (write_marks(*file, marks, written, false) == written &&
                    file->sync())
                        return CommandStop{"Unable To Write " + path +
                                               ". Nothing was changed.",
                                           ExitCode::cannot_open};
                return CommandStop{
                    "Unable To Write " + path +
                        ", nor set back what was written: some of the users "
                        "are expired, the others not. Run the command again.",
                    ExitCode::cannot_open};
        }
        counts.confirmed = file->sync();
        return counts;
}

// One line for each count, each less than 80 columns.
void print_counts(const Sweep& counts)
{
        print_line("Expired: " + counted(counts.marked, "user", "users") +
                   " (asked for a new password at the next call)");
        print_line(
            "Never seen: " + counted(counts.never_seen, "user", "users") +
            " (no history record: due at the next call already)");
        print_line("Skipped as excluded: " +
                   counted(counts.excluded, "user", "users") +
                   " (nothing written)");
        print_line(
            "Expired already: " + counted(counts.due_already, "user", "users") +
            " (nothing written)");
}

} // namespace

ExitCode expire_chosen(const SweepChoice& chosen, const std::string& whom)
{
        const CommandConsole console;
        RunState state;
        state.console   = &console.told;
        const auto read = read_sysop_config(state);
        if (const auto* stop = std::get_if<SysopStop>(&read))
                return sysop_stop(*stop);
        const ConfigRecord& config = std::get<ConfigRecord>(read);

        const auto swept = sweep(state.host_path, config, chosen);
        if (const auto* stop = std::get_if<SysopStop>(&swept))
                return sysop_stop(*stop);
        const Sweep& counts = std::get<Sweep>(swept);
        print_counts(counts);
        if (counts.marked == 0)
                return ExitCode::done;
        // The records are expired on the file either way: the log says so.
        if (config.text_log_on != 0)
                open_activity_log(state,
                                  platform::field_text(config.text_log_file));
        const std::string users = counted(counts.marked, "User", "Users");
        log_event(state, "%s Expired By The Sysop (%s)", whom.c_str(),
                  users.c_str());
        if (counts.confirmed)
                return ExitCode::done;
        return sysop_stop("The expiry was written to " +
                              control_file_path(state.host_path) +
                              ", but the disk did not confirm it. A crash or "
                              "a power loss may still undo it.",
                          ExitCode::cannot_open);
}

ExitCode expire_level(char level)
{
        return expire_chosen(
            [level](std::string_view bytes) {
                    return bytes[user_record::access_level] == level;
            },
            "Passwords Of Level " + std::string(1, level));
}

ExitCode expire_all()
{
        return expire_chosen([](std::string_view) { return true; },
                             "All Passwords");
}
