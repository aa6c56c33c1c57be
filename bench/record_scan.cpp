// Times the two record scans of a run against `cat` of the same file, warm:
// the last of 1,000,000 users in a 176 MB USER.CTL, and the last of 100,000
// history records in the control file.
#include "platform/record_bytes.h"
#include "records/history_record.h"
#include "records/user_record.h"
#include "services/config_record.h"
#include "services/run_state.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds a temporary host directory with a user file and a control file, then times how long the
// lookups take to reach the last name in each. Each time is set against a plain read of the same
// file. The files and host_path must be in place before a lookup runs, and the directory is
// deleted at the end.
constexpr int users           = 1000000;
constexpr int history_records = 100000;
constexpr int repeats         = 5;

using Clock = std::chrono::steady_clock;

// Keeps the shortest of the repeated runs, so a run slowed by a cold cache or other load does not
// count. The work must leave the files as they were, or later runs would time something else.
template <typename F>
double best_seconds(F&& work)
{
        double best = 1e9;
        for (int i = 0; i < repeats; ++i) {
                const auto start = Clock::now();
                work();
                const std::chrono::duration<double> took = Clock::now() - start;
                best = std::min(best, took.count());
        }
        return best;
}

// The time includes starting a shell and cat, not just reading. The quotes keep a path with spaces
// as one argument.
double cat_seconds(const std::string& path)
{
        const std::string command = "cat '" + path + "' > /dev/null";
        return best_seconds([&] {
                if (std::system(command.c_str()) != 0)
                        std::fprintf(stderr, "cat failed\n");
        });
}

std::string user_name(int i)
{
        return "USER NUMBER " + std::to_string(i);
}

void write_user_file(const std::string& path)
{
        // The stream is flushed and closed on return, so the whole file is written before main
        // times anything.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < users; ++i) {
                UserRecord record;
                platform::set_field_text(record.name, user_name(i));
                platform::set_field_text(record.password, "SECRET");
                record.access_level = '5';
                const UserBytes bytes = encode_user(record);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
        }
}

void write_control_file(const std::string& path)
{
        std::ofstream out(path, std::ios::binary);
        ConfigRecord config;
        config.format_id        = CONFIG_FORMAT_ID;
        const ConfigBytes header = encode_config(config);
        // The configuration record has to come first, as the history records follow it in the
        // control file.
        out.write(reinterpret_cast<const char*>(header.data()),
                  static_cast<std::streamsize>(header.size()));
        for (int i = 0; i < history_records; ++i) {
                HistoryRecord record;
                platform::set_field_text(record.name, user_name(i));
                const HistoryBytes bytes = encode_history(record);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
        }
}

void report(const char* what, double ours, double cat)
{
        // Times arrive in seconds: 0.030 against 0.025 prints 30.0 ms, 25.0 ms and ratio 1.20. The
        // goal is only text and does not affect the exit code.
        std::printf("%-44s %8.1f ms   cat %8.1f ms   ratio %5.2f  (goal <= 1.50)\n",
                    what, ours * 1000, cat * 1000, ours / cat);
}

} // namespace

int main()
{
        const auto dir = std::filesystem::temp_directory_path() /
                         ("rotakey-bench-" + std::to_string(::getpid()));
        // Creates the parent directory too, which USER.CTL needs.
        std::filesystem::create_directories(dir / "VORNEKA");
        run_state.host_path = dir.string() + "\\";
        const std::string user_file    = (dir / "USER.CTL").string();
        const std::string control_file = (dir / "VORNEKA" / "ROTAKEY.CTL").string();
        write_user_file(user_file);
        write_control_file(control_file);

        // Numbering starts at 0, so the last name is USER NUMBER 999999.
        const std::string last_user = user_name(users - 1);
        const double cat_users      = cat_seconds(user_file);
        const double scan_users     = best_seconds([&] {
                UserRecord record;
                if (!find_user_record(last_user, record))
                        std::fprintf(stderr, "user not found\n");
        });
        report("last of 1,000,000 users (176 MB USER.CTL)", scan_users, cat_users);

        UserRecord last;
        // USER NUMBER 99999 is already in the file, so the call is timed as a search and not as a
        // creation.
        platform::set_field_text(last.name, user_name(history_records - 1));
        const double cat_history  = cat_seconds(control_file);
        const double scan_history = best_seconds([&] {
                HistoryRecord record;
                if (!find_or_create_history(last, record))
                        std::fprintf(stderr, "history record not found\n");
        });
        report("last of 100,000 history records", scan_history, cat_history);

        std::filesystem::remove_all(dir);
        return 0;
}
