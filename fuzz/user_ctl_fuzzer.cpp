// USER.CTL of any bytes, searched and written as the run does. The last
// input byte chooses the name searched for: the stored name of one of the
// records, with its letters' case changed or not, or a fixed name. The
// search finds the first record of that name or none; the password is then
// written into that record alone, zero bytes filling the field after it,
// leaving every other byte of the file.
#include "fakes/fake_console.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "platform/exit_request.h"
#include "records/name_match.h"
#include "records/user_record.h"
#include "services/text_case.h"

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
        fakes::FakeConsole console;
        host.write("USER.CTL", file);

        const auto expected = first_match(file, name);
        UserRecord found;
        std::optional<int> position;
        try {
                position = find_user_record(name, found);
        } catch (const platform::ExitRequest&) {
                FUZZ_CHECK(false); // the file is there and readable
        }
        if (!expected) {
                FUZZ_CHECK(!position);
                return 0;
        }
        FUZZ_CHECK(position == static_cast<int>(*expected) + 1);
        FUZZ_CHECK(encode_user(found) ==
                   encode_user(record_at(file, *expected)));

        const std::string password = "NEWPASS";
        platform::set_field_text(found.password, password);
        try {
                write_user_record(found);
        } catch (const platform::ExitRequest&) {
                FUZZ_CHECK(false); // the record is there to be found again
        }
        std::string after = file;
        after.replace(*expected * user_record::size + user_record::password,
                      user_record::access_level - user_record::password,
                      password + std::string(21 - password.size(), '\0'));
        FUZZ_CHECK(host.read("USER.CTL") == after);
        return 0;
}
