/*
 * Builds records for the record tests, as raw bytes or decoded. The user and history builders fill
 * a record with a seeded pattern, then lay the known fields over it, so tests can tell records
 * apart and see old bytes kept.
 */
#include "record_fixture.h"

#include "records/user_record.h"

namespace ageing_test {

std::string RecordTest::dos_path(const std::string& relative) const
{
        return tree.state.host_path + relative;
}

std::string user_bytes(const std::string& name, const std::string& password,
                       int seed)
{
        std::string bytes(user_record::size, '\0');
        // The remainder plus 1 lies in 1 to 251, so the pattern holds no zero of its own; seed 1
        // starts with 39.
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] =
                    static_cast<char>((seed * 37 + i * 11 + 1) % 251 + 1);
        // The length is size + 1 to take in the closing zero. A name of 31 letters fills its
        // field, so its zero falls on the byte behind.
        bytes.replace(user_record::name, name.size() + 1, name.c_str(),
                      name.size() + 1);
        bytes.replace(user_record::password, password.size() + 1,
                      password.c_str(), password.size() + 1);
        return bytes;
}

std::string config_bytes()
{
        std::string bytes(config_record::size, '\0');
        // Byte 1 keeps its zero, so bytes 0 and 1 read as 100, low byte first.
        for (std::size_t i = 2; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(i + 3);
        bytes[0] = 100;
        return bytes;
}

HistoryRecord history_of(const std::string& name, const std::string& password,
                         std::int32_t time, int seed)
{
        HistoryBytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] =
                    static_cast<std::uint8_t>((seed * 41 + i * 7) % 253 + 1);
        HistoryRecord r = decode_history(bytes);
        platform::set_field_text(r.name, name);
        platform::set_field_text(r.password_1, password + "1");
        platform::set_field_text(r.password_2, password + "2");
        platform::set_field_text(r.password_3, password + "3");
        // The times fall from slot 1 to slot 3: `time` 2000 gives 2003, 2002 and 2001.
        r.set_on_1    = time + 3;
        r.set_on_2    = time + 2;
        r.set_on_3    = time + 1;
        r.last_change = time + 3;
        return r;
}

std::string history_bytes(const std::string& name, int seed)
{
        return as_string(
            encode_history(history_of(name, "PW", 1000 * seed, seed)));
}

std::string as_string(const HistoryBytes& bytes)
{
        return std::string(bytes.begin(), bytes.end());
}

} // namespace ageing_test
