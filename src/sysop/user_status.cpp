#include "sysop/user_status.h"

#include "ageing/ageing_decision.h"
#include "control/config_file.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/password_settings.h"
#include "records/history_record.h"
#include "records/name_match.h"
#include "records/record_date.h"
#include "records/user_record.h"
#include "run/run_state.h"
#include "sysop/sysop_output.h"
#include "sysop/sysop_setup.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The columns of one user, as the host's bytes (the state in ASCII).
using Row = std::array<std::string, 4>;

const Row column_names = {"Name", "Level", "Last Change", "State"};

// In the order of AgeingState: a user's state, and the same as a count of
// users in the totals.
constexpr const char* state_names[]  = {"excluded", "first call", "no history",
                                        "days left", "due"};
constexpr const char* state_totals[] = {"excluded", "first call", "no history",
                                        "with days left", "due"};

// The first history record of each name, as the run would find it.
using HistoryIndex = std::unordered_map<std::string, HistoryRecord>;

SysopStep<HistoryIndex> read_history_index(const std::string& host_path)
{
        const std::string path = control_file_path(host_path);
        auto file = platform::DosFile::open(path, platform::OpenMode::read,
                                            platform::Transfer::binary);
        if (!file)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        // A run writes its records under an exclusive lock; reading under a
        // shared one never meets half a record.
        if (!file->lock(platform::LockKind::shared))
                return CommandStop{path + " is held by another run: try again",
                                   ExitCode::cannot_open};
        HistoryIndex index;
        const RecordScan scan =
            scan_history(*file, [&](std::string_view bytes) {
                    index.emplace(name_key(history_name(bytes)),
                                  decode_history(bytes));
                    return false;
            });
        if (scan.failed)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        return index;
}

std::string state_text(const AgeingDecision& decision,
                       const HistoryRecord* history, std::int32_t now)
{
        if (decision.state != AgeingState::days_left)
                return state_names[static_cast<int>(decision.state)];
        std::string text = counted(decision.days_left, "day left", "days left");
        // The run counts from a last change after today as from today; the
        // sysop should know why the count is longer than the frequency.
        if (history->last_change > now)
                text += " (last change in the future)";
        return text;
}

// A last_change of 0 is the mark of a record whose change is still to come
// (made but not confirmed, or expired by the sysop).
std::string last_change_text(const HistoryRecord* history)
{
        if (history == nullptr || history->last_change == 0)
                return "never";
        return record_date(history->last_change);
}

void print_rows(const std::vector<Row>& rows, bool tsv)
{
        std::array<std::size_t, 4> widths{};
        for (const Row& row : rows)
                for (std::size_t i = 0; i < row.size(); ++i)
                        widths[i] = std::max(widths[i], row[i].size());
        for (const Row& row : rows) {
                std::string line;
                for (std::size_t i = 0; i < row.size(); ++i) {
                        line += shown_text(row[i]);
                        if (i + 1 == row.size())
                                break;
                        // The host's bytes are one column each, whatever
                        // their UTF-8 length.
                        line += tsv ? std::string(1, '\t')
                                    : std::string(widths[i] - row[i].size() + 2,
                                                  ' ');
                }
                print_line(line);
        }
}

} // namespace

ExitCode show_status(int argc, char** argv)
{
        int first_name_word = 2;
        const bool tsv      = argc > 2 && std::strcmp(argv[2], "--tsv") == 0;
        if (tsv)
                ++first_name_word;
        const std::string wanted = name_argument(argc, argv, first_name_word);

        RunState state;
        const auto read = read_sysop_config(state);
        if (const auto* stop = std::get_if<SysopStop>(&read))
                return sysop_stop(*stop);
        const ConfigRecord& config = std::get<ConfigRecord>(read);
        const auto index           = read_history_index(state.host_path);
        if (const auto* stop = std::get_if<SysopStop>(&index))
                return sysop_stop(*stop);
        const HistoryIndex& histories = std::get<HistoryIndex>(index);
        const std::int32_t now = to_record_time(platform::wall_clock_now());
        const platform::LocalTime today = platform::local_time(now);

        std::vector<Row> rows = {column_names};
        std::array<int, std::size(state_names)> counts{};
        const std::string user_path = user_file_path(state.host_path);
        const auto stray =
            scan_user_records(user_path, [&](const UserRecord& user) {
                    const std::string name = platform::field_text(user.name);
                    if (!wanted.empty() &&
                        (rows.size() > 1 || !names_match(name, wanted)))
                            return;
                    const auto found = histories.find(name_key(name));
                    const HistoryRecord* history =
                        found == histories.end() ? nullptr : &found->second;
                    const AgeingDecision decision =
                        decide_ageing(config, user, history, now, today);
                    ++counts[static_cast<std::size_t>(decision.state)];
                    rows.push_back({name, std::string(1, user.access_level),
                                    last_change_text(history),
                                    state_text(decision, history, now)});
            });
        if (!stray)
                return sysop_stop("Unable To Open " + user_path,
                                  ExitCode::cannot_open);
        if (!wanted.empty() && rows.size() == 1)
                return sysop_stop("Unable To Locate " + wanted + " in " +
                                      user_path,
                                  ExitCode::no_user);

        const std::string note = tsv ? "# " : "";
        print_line(note + "Password change frequency: " +
                   counted(change_frequency(config), "day", "days"));
        print_line(note + "Excluded access levels: \"" +
                   shown_text(platform::field_text(config.excluded_levels)) +
                   "\"");
        if (const auto policy = platform::password_settings_text())
                print_line(note + *policy);
        print_rows(rows, tsv);
        std::string totals =
            note +
            counted(static_cast<long long>(rows.size() - 1), "user", "users") +
            ":";
        for (std::size_t i = 0; i < counts.size(); ++i)
                totals += std::string(i == 0 ? " " : ", ") +
                          std::to_string(counts[i]) + ' ' + state_totals[i];
        print_line(totals);
        return ExitCode::done;
}
