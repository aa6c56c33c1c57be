// The control file ROTAKEY.CTL of any bytes, read as start-up reads the
// configuration record, as the run finds or appends the caller's history
// record, and as a change rotates it. The last input byte chooses the
// caller: the name of one of the history records or a fixed name.
//
// A file that start-up would replace by the default record (missing, empty,
// or too short for the settings) goes to the editor, which is no reader of
// the file: such inputs skip the configuration load.
#include "control/config_file.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "records/history_record.h"
#include "records/name_match.h"
#include "records/password_commit.h"
#include "records/user_record.h"
#include "run/run_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr const char* fixed_names[] = {"JOHN DOE", "", "Mary Major",
                                       "A NAME THAT FILLS ITS WHOLE FIELD"};
constexpr const char* control_file  = "VORNEKA/ROTAKEY.CTL";

HistoryRecord history_at(const std::string& file, std::size_t offset)
{
        HistoryBytes bytes{};
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.size(), bytes.begin());
        return decode_history(bytes);
}

std::size_t whole_records(const std::string& file)
{
        if (file.size() < history_record::first)
                return 0;
        return (file.size() - history_record::first) / history_record::size;
}

std::size_t offset_of(std::size_t index)
{
        return history_record::first + index * history_record::size;
}

std::string chosen_name(const std::string& file, std::uint8_t selector)
{
        const std::size_t records = whole_records(file);
        if (selector < 128 && records > 0)
                return platform::field_text(
                    history_at(file, offset_of(selector % 32 % records)).name);
        return fixed_names[selector % std::size(fixed_names)];
}

void check_load_config(const std::string& file, const std::string& host_path)
{
        if (file.size() < 2)
                return;
        const auto id = platform::get_le16(
            reinterpret_cast<const std::uint8_t*>(file.data()));
        if (id == CONFIG_FORMAT_ID && file.size() < config_record::size)
                return;
        ConfigRecord record;
        const auto loaded = load_config(record, host_path);
        const auto* load  = std::get_if<ConfigLoad>(&loaded);
        FUZZ_CHECK(load != nullptr && *load != ConfigLoad::made_default);
        if (*load == ConfigLoad::foreign) {
                // A foreign file is left alone and the run ends quietly.
                FUZZ_CHECK(id != CONFIG_FORMAT_ID);
                return;
        }
        FUZZ_CHECK(id == CONFIG_FORMAT_ID);
        ConfigBytes bytes{};
        std::copy_n(file.begin(), bytes.size(), bytes.begin());
        FUZZ_CHECK(encode_config(record) == bytes);
}

// A change of the caller's password, stored over the record at `offset`
// of the control file `before`: that record alone is rotated, and the
// password lands in USER.CTL.
void check_commit(const fuzz::FuzzHost& host, const std::string& before,
                  std::size_t offset, UserRecord user)
{
        const std::int64_t now     = 1'798'000'000;
        const UserBytes user_bytes = encode_user(user);
        host.write("USER.CTL",
                   std::string(user_bytes.begin(), user_bytes.end()));
        platform::set_field_text(user.password, "NEWPASS");
        const Commit commit = commit_password_change(
            control_file_path(host.state.host_path),
            host.state.host_path + "USER.CTL", user, now);
        FUZZ_CHECK(commit.result == CommitResult::stored);

        HistoryRecord expected = history_at(before, offset);
        record_password_change(expected, "NEWPASS", now);
        FUZZ_CHECK(encode_history(commit.history) == encode_history(expected));
        std::string after          = before;
        const HistoryBytes rotated = encode_history(expected);
        after.replace(offset, rotated.size(),
                      std::string(rotated.begin(), rotated.end()));
        FUZZ_CHECK(host.read(control_file) == after);
        const UserBytes stored = encode_user(user);
        FUZZ_CHECK(host.read("USER.CTL") ==
                   std::string(stored.begin(), stored.end()));
}

void check_history(const fuzz::FuzzHost& host, const std::string& file,
                   const std::string& caller)
{
        // A user record's name may fill its field without a terminator.
        UserRecord user;
        std::copy_n(caller.begin(), std::min(caller.size(), user.name.size()),
                    user.name.begin());
        platform::set_field_text(user.password, "SECRET");
        const std::string name = platform::field_text(user.name);

        std::optional<std::size_t> match;
        for (std::size_t i = 0; i < whole_records(file) && !match; ++i)
                if (names_match(platform::field_text(
                                    history_at(file, offset_of(i)).name),
                                name))
                        match = i;

        const std::string path     = control_file_path(host.state.host_path);
        const HistoryLookup lookup = find_history(path, name);
        if (file.size() < history_record::first) {
                // Without the whole configuration record the file is not
                // read, nor extended.
                FUZZ_CHECK(lookup.result == Lookup::failed);
                FUZZ_CHECK(
                    create_history(path, user, lookup.offset, 0).result ==
                    Lookup::failed);
                FUZZ_CHECK(host.read(control_file) == file);
                return;
        }
        FUZZ_CHECK(host.read(control_file) == file);
        if (match) {
                FUZZ_CHECK(lookup.result == Lookup::found);
                FUZZ_CHECK(!lookup.made);
                FUZZ_CHECK(lookup.offset ==
                           static_cast<std::int64_t>(offset_of(*match)));
                FUZZ_CHECK(encode_history(lookup.record) ==
                           encode_history(history_at(file, offset_of(*match))));
                check_commit(host, file, offset_of(*match), user);
                return;
        }
        // The new record goes after the last whole one; the bytes before it
        // stay as they were.
        const std::size_t at = offset_of(whole_records(file));
        FUZZ_CHECK(lookup.result == Lookup::missing);
        FUZZ_CHECK(lookup.offset == static_cast<std::int64_t>(at));
        const HistoryLookup made =
            create_history(path, user, lookup.offset, 1'700'000'000);
        FUZZ_CHECK(made.result == Lookup::found);
        FUZZ_CHECK(made.made);
        FUZZ_CHECK(made.offset == static_cast<std::int64_t>(at));
        const std::string after = host.read(control_file);
        FUZZ_CHECK(after.size() == at + history_record::size);
        FUZZ_CHECK(after.compare(0, at, file, 0, at) == 0);
        const HistoryRecord written = history_at(after, at);
        FUZZ_CHECK(names_match(platform::field_text(written.name), name));
        FUZZ_CHECK(written.last_change == 0);
        check_commit(host, after, at, user);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        if (size == 0)
                return 0;
        const std::string file(reinterpret_cast<const char*>(data), size - 1);
        const std::string name = chosen_name(file, data[size - 1]);
        fuzz::FuzzHost& host   = fuzz::FuzzHost::fresh();

        host.write(control_file, file);
        check_load_config(file, host.state.host_path);
        host.write(control_file, file);
        check_history(host, file, name);
        return 0;
}
