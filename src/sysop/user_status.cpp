#include "sysop/user_status.h"

#include "ageing/ageing_decision.h"
#include "control/config_file.h"
#include "platform/dos/dos_file.h"
#include "platform/process/clock.h"
#include "platform/process/password_settings.h"
#include "records/history_record.h"
#include "records/name_match.h"
#include "records/record_date.h"
#include "records/record_scan.h"
#include "records/user_record.h"
#include "run/run_state.h"
#include "sysop/history_index.h"
#include "sysop/row_buffer.h"
#include "sysop/sysop_output.h"
#include "sysop/sysop_setup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// In the order of AgeingState: a user's state, and the same as a count of
// users in the totals.
constexpr const char* state_names[]  = {"excluded", "first call", "no history",
                                        "days left", "due"};
constexpr const char* state_totals[] = {"excluded", "first call", "no history",
                                        "with days left", "due"};

// The columns before the last: a level is one byte and a date at most ten
// ("12-31-2037"), so only the names decide their column's width.
constexpr const char* column_names[] = {"Name", "Level", "Last Change"};
constexpr std::size_t level_width    = 5;
constexpr std::size_t date_width     = 11;

// The name field's text of the USER.CTL record in `bytes`, where it lies.
std::string_view user_name(std::string_view bytes)
{
        return stored_text(bytes.substr(user_record::name, 31));
}

// Each byte as shown: bytes are shown one by one, so a row's text is the
// shown bytes side by side, and none of it is converted again per row.
class ShownBytes
{
public:
        ShownBytes()
        {
                for (std::size_t byte = 0; byte < shown_.size(); ++byte) {
                        const char c = static_cast<char>(byte);
                        shown_[byte] = shown_text(std::string_view(&c, 1));
                }
        }

        // Printable ASCII, the most of them by far, stands as it is.
        void append(RowBuffer& rows, std::string_view cp437) const
        {
                for (;;) {
                        const auto other = std::find_if(
                            cp437.begin(), cp437.end(),
                            [](char c) { return c < ' ' || c > '~'; });
                        const auto printable =
                            static_cast<std::size_t>(other - cp437.begin());
                        rows.put(cp437.substr(0, printable));
                        if (printable == cp437.size())
                                return;
                        rows.put(shown_[static_cast<unsigned char>(*other)]);
                        cp437.remove_prefix(printable + 1);
                }
        }

private:
        std::array<std::string, 256> shown_;
};

// The text in double quotes, built up by appending (GCC 12 warns of a
// false overlap in "\"" + text at -O3).
std::string quoted(const std::string& text)
{
        std::string out(1, '"');
        out += shown_text(text);
        out += '"';
        return out;
}

// The levels the run excludes, without the blanks that pad the field; a
// blank among them is a level the run excludes too, and is named.
std::string excluded_levels_text(const ConfigRecord& config)
{
        const std::string levels = platform::field_text(config.excluded_levels);
        const std::size_t end    = levels.find_last_not_of(' ');
        const std::string shown =
            end == std::string::npos ? "" : levels.substr(0, end + 1);
        if (shown.size() == levels.size() || shown.find(' ') != shown.npos)
                return quoted(shown);
        if (shown.empty())
                return "the blank only";
        return quoted(shown) + " and the blank";
}

// The list as printed: the header, a row per user and the counts, its
// lines gathered into large writes. `name_width` is the longest name's.
class StatusTable
{
public:
        StatusTable(const ConfigRecord& config, const HistoryIndex& histories,
                    bool tsv, std::size_t name_width)
            : config_(config), histories_(histories), tsv_(tsv),
              name_width_(std::max(name_width, std::size_t{4})),
              now_(to_record_time(platform::wall_clock_now())),
              today_(platform::local_time(now_)),
              warn_days_(platform::warn_days())
        {
        }

        void print_header()
        {
                for (std::size_t i = 0; i < std::size(column_names); ++i)
                        field(column_names[i],
                              i == 0 ? name_width_ : widths[i]);
                rows_.put("State");
                if (tsv_ && warn_days_ > 0)
                        rows_.put("\tWarned");
                end_line();
        }

        // The USER.CTL record in `bytes`, where it lies. Its row is printed
        // a few rows later, when its history record has been fetched from
        // memory; only the fields that the row and the decision read are
        // kept until then.
        void print_row(std::string_view bytes)
        {
                Pending& next = pending_[queued_ % rows_ahead];
                if (queued_ >= rows_ahead)
                        print_pending(next);
                std::copy_n(bytes.data() + user_record::name,
                            next.user.name.size(), next.user.name.begin());
                std::copy_n(bytes.data() + user_record::first_call_date,
                            next.user.first_call_date.size(),
                            next.user.first_call_date.begin());
                next.user.access_level      = bytes[user_record::access_level];
                const std::string_view name = user_name(bytes);
                next.name_size              = name.size();
                next.sought                 = histories_.sought(name);
                ++queued_;
        }

        // `name` is the name field's text of `user`, where it lies.
        void print_row(std::string_view name, const UserRecord& user)
        {
                print_user(name, user, histories_.find(name));
        }

        // The rows still pending, the count of each state, and what is
        // still in the buffer.
        void print_totals()
        {
                for (std::size_t row = queued_ - std::min(queued_, rows_ahead);
                     row < queued_; ++row)
                        print_pending(pending_[row % rows_ahead]);
                queued_         = 0;
                long long users = 0;
                for (int count : counts_)
                        users += count;
                std::string totals =
                    (tsv_ ? "# " : "") + counted(users, "user", "users") + ":";
                for (std::size_t i = 0; i < counts_.size(); ++i) {
                        totals += std::string(i == 0 ? " " : ", ") +
                                  std::to_string(counts_[i]) + ' ' +
                                  state_totals[i];
                        if (i == static_cast<std::size_t>(
                                     AgeingState::days_left) &&
                            warn_days_ > 0)
                                totals +=
                                    " (" + std::to_string(warned_) + " warned)";
                }
                rows_.put(totals);
                end_line();
                rows_.flush();
        }

private:
        static constexpr std::size_t widths[] = {0, level_width, date_width};

        // A row whose history record is being fetched.
        struct Pending
        {
                UserRecord user;
                std::size_t name_size = 0; // of the name's text in user
                HistoryIndex::Sought sought;
        };
        // Enough rows that a fetch from memory is done before its row.
        static constexpr std::size_t rows_ahead = 16;

        void print_pending(const Pending& row)
        {
                const std::string_view name(row.user.name.data(),
                                            row.name_size);
                print_user(name, row.user, histories_.find(name, row.sought));
        }

        void print_user(std::string_view name, const UserRecord& user,
                        const HistoryRecord* history)
        {
                const AgeingDecision decision =
                    decide_ageing(config_, user, history, now_, today_);
                ++counts_[static_cast<std::size_t>(decision.state)];
                const bool warned = in_warning_window(decision, warn_days_);
                warned_ += warned ? 1 : 0;

                field(name, name_width_);
                field(std::string_view(&user.access_level, 1), level_width);
                put_last_change(history);
                // Tab-separated, the state keeps its words and a field is
                // added at the end, so that scripts read each where it was.
                rows_.put(state_text(decision, history, warned && !tsv_));
                if (tsv_ && warn_days_ > 0)
                        rows_.put(warned ? "\tyes" : "\tno");
                end_line();
        }

        void field(std::string_view cp437, std::size_t width)
        {
                shown_.append(rows_, cp437);
                // The host's bytes are one column each, whatever their
                // UTF-8 length.
                if (tsv_)
                        rows_.put('\t');
                else
                        rows_.put_blanks(width - std::min(width, cp437.size()) +
                                         2);
        }

        void end_line() { rows_.put('\n'); }

        // A record marked due (last_change 0: expired by the sysop, or a
        // change that did not finish) still knows when its password was
        // set.
        void put_last_change(const HistoryRecord* history)
        {
                if (history == nullptr)
                        return field("never", date_width);
                field(record_date(history->last_change != 0
                                      ? history->last_change
                                      : history->set_on_1),
                      date_width);
        }

        // `warned`: the next call offers the change, said in the state.
        std::string state_text(const AgeingDecision& decision,
                               const HistoryRecord* history, bool warned) const
        {
                if (decision.state == AgeingState::due &&
                    history->last_change == 0)
                        return "due (expired)";
                if (decision.state != AgeingState::days_left)
                        return state_names[static_cast<int>(decision.state)];
                std::string text =
                    counted(decision.days_left, "day left", "days left");
                if (warned)
                        text = "warned (" + text + ")";
                // The days since a last change after now count below zero,
                // so more are left than the frequency: the sysop should
                // know why.
                if (history->last_change > now_)
                        text += " (last change in the future)";
                return text;
        }

        const ConfigRecord& config_;
        const HistoryIndex& histories_;
        bool tsv_;
        std::size_t name_width_;
        std::int32_t now_;
        platform::LocalTime today_;
        int warn_days_; // 0: no warning window
        int warned_ = 0;
        std::array<int, std::size(state_names)> counts_{};
        const ShownBytes shown_;
        std::array<Pending, rows_ahead> pending_{};
        std::size_t queued_ = 0;
        RowBuffer rows_;
};

void print_settings(const ConfigRecord& config, bool tsv)
{
        const std::string note = tsv ? "# " : "";
        print_line(note + "Password change frequency: " +
                   counted(change_frequency(config), "day", "days"));
        print_line(note +
                   "Excluded access levels: " + excluded_levels_text(config));
        if (const auto policy = platform::password_settings_text())
                print_line(note + *policy);
}

// The whole list, in file order. The columns are aligned to the longest
// name, which a first scan finds, up to the first name that fills its
// field; tab-separated fields need no first scan.
SysopStep<bool> list_users(const std::string& user_path,
                           const ConfigRecord& config,
                           const HistoryIndex& histories, bool tsv)
{
        auto file = platform::DosFile::open(user_path, platform::OpenMode::read,
                                            platform::Transfer::binary);
        if (!file)
                return CommandStop{"Unable To Open " + user_path,
                                   ExitCode::cannot_open};
        std::size_t longest = 0;
        if (!tsv &&
            scan_records(*file, 0, user_record::size, [&](std::string_view b) {
                    longest = std::max(longest, user_name(b).size());
                    return longest == UserRecord{}.name.size();
            }).failed)
                return CommandStop{"Unable To Open " + user_path,
                                   ExitCode::cannot_open};
        print_settings(config, tsv);
        StatusTable table(config, histories, tsv, longest);
        table.print_header();
        const RecordScan scan =
            scan_records(*file, 0, user_record::size, [&](std::string_view b) {
                    table.print_row(b);
                    return false;
            });
        table.print_totals();
        if (scan.failed)
                return CommandStop{"Unable To Open " + user_path,
                                   ExitCode::cannot_open};
        return true;
}

// The one user that `wanted` names, found as a run finds the caller.
SysopStep<bool> show_user(const std::string& user_path,
                          const std::string& host_path,
                          const ConfigRecord& config, const std::string& wanted,
                          bool tsv)
{
        const UserLookup user = find_user_record(user_path, wanted);
        if (user.result == Lookup::failed)
                return CommandStop{"Unable To Open " + user_path,
                                   ExitCode::cannot_open};
        if (user.result == Lookup::missing)
                return CommandStop{"Unable To Locate " + wanted + " in " +
                                       user_path,
                                   ExitCode::no_user};
        // The history record is the user's as USER.CTL spells the name.
        const std::string name = platform::field_text(user.record.name);
        const auto index       = read_histories(host_path, name);
        if (const auto* stop = std::get_if<SysopStop>(&index))
                return *stop;
        print_settings(config, tsv);
        StatusTable table(config, std::get<HistoryIndex>(index), tsv,
                          name.size());
        table.print_header();
        table.print_row(name, user.record);
        table.print_totals();
        return true;
}

} // namespace

ExitCode show_status(const std::string& wanted, bool tsv)
{
        RunState state;
        const auto read = read_sysop_config(state);
        if (const auto* stop = std::get_if<SysopStop>(&read))
                return sysop_stop(*stop);
        const ConfigRecord& config  = std::get<ConfigRecord>(read);
        const std::string user_path = user_file_path(state.host_path);
        SysopStep<bool> shown       = true;
        if (wanted.empty()) {
                const auto index = read_histories(state.host_path, "");
                if (const auto* stop = std::get_if<SysopStop>(&index))
                        return sysop_stop(*stop);
                shown = list_users(user_path, config,
                                   std::get<HistoryIndex>(index), tsv);
        } else {
                shown =
                    show_user(user_path, state.host_path, config, wanted, tsv);
        }
        if (const auto* stop = std::get_if<SysopStop>(&shown))
                return sysop_stop(*stop);
        return ExitCode::done;
}
