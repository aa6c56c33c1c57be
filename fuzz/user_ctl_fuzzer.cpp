// USER.CTL of any bytes, searched and written as the run does. The last
// input byte chooses the name searched for: the stored name of one of the
// records, with its letters' case changed or not, or a fixed name. The
// search finds the first record of that name or none; a change then writes
// the password into that record alone, zero bytes filling the field after
// it, leaving every other byte of the file.
#include "control/config_file.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "platform/dos/text_case.h"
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

constexpr const char* fixed_names[] = {"JOHN DOE", "john doe", "",
                                       "A VERY LONG NAME OF THIRTY ONE C"};

// Only a to z and A to Z have another case for the host.
char swapped_case(char c)
{
        if (c >= 'a' && c <= 'z')
                return to_upper(c);
        if (c >= 'A' && c <= 'Z')
                return static_cast<char>(c - 'A' + 'a');
        return c;
}

UserRecord record_at(const std::string& file, std::size_t index)
{
        UserBytes bytes{};
        std::copy_n(file.begin() +
                        static_cast<std::ptrdiff_t>(index * user_record::size),
                    bytes.size(), bytes.begin());
        return decode_user(bytes);
}

std::string chosen_name(const std::string& file, std::uint8_t selector)
{
        const std::size_t records = file.size() / user_record::size;
        if (selector < 128 && records > 0) {
                std::string name = platform::field_text(
                    record_at(file, selector % 32 % records).name);
                if (selector & 64)
                        for (char& c : name)
                                c = swapped_case(c);
                return name;
        }
        return fixed_names[selector % std::size(fixed_names)];
}

std::optional<std::size_t> first_match(const std::string& file,
                                       const std::string& name)
{
        for (std::size_t i = 0; i < file.size() / user_record::size; ++i)
                if (names_match(platform::field_text(record_at(file, i).name),
                                name))
                        return i;
        return std::nullopt;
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
        host.write("USER.CTL", file);

        const std::string path = host.state.host_path + "USER.CTL";
        const auto expected    = first_match(file, name);
        UserLookup found       = find_user_record(path, name);
        if (!expected) {
                FUZZ_CHECK(found.result == Lookup::missing);
                return 0;
        }
        FUZZ_CHECK(found.result == Lookup::found);
        FUZZ_CHECK(found.position == static_cast<int>(*expected) + 1);
        FUZZ_CHECK(encode_user(found.record) ==
                   encode_user(record_at(file, *expected)));

        // The caller's history record, for the change to rotate.
        HistoryRecord history;
        history.name                     = found.record.name;
        const ConfigBytes config         = encode_config(ConfigRecord{});
        const HistoryBytes history_bytes = encode_history(history);
        std::string control(config.begin(), config.end());
        control.append(history_bytes.begin(), history_bytes.end());
        host.write("VORNEKA/ROTAKEY.CTL", control);

        const std::string password = "NEWPASS";
        platform::set_field_text(found.record.password, password);
        // The record is there to be found again.
        FUZZ_CHECK(
            commit_password_change(control_file_path(host.state.host_path),
                                   path, found.record, 1'798'000'000)
                .result == CommitResult::stored);
        std::string after = file;
        after.replace(*expected * user_record::size + user_record::password,
                      user_record::access_level - user_record::password,
                      password + std::string(21 - password.size(), '\0'));
        FUZZ_CHECK(host.read("USER.CTL") == after);
        return 0;
}
