// The host's user records: USER.CTL, fixed 176-byte records without header.
#pragma once

#include "platform/record_bytes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Byte layout. The system interprets five fields; the widths of
// first_call_date and h_text are the host's, so each is taken to reach the
// next known field and its text is read only up to its zero byte.
//   offset size field
//        0    1 head              the host's, not interpreted
//        1   31 name              zero byte, or the field full
//       32   39 first_call_date   "m-d-y", y the years since 1900
//       71   42 h_text            shown by the template variable %h
//      113   21 password          at most 20 characters and a zero byte
//      134    1 access_level      one character
//      135   41 tail              the host's, not interpreted
namespace user_record {
constexpr std::size_t head            = 0;
constexpr std::size_t name            = 1;
constexpr std::size_t first_call_date = 32;
constexpr std::size_t h_text          = 71;
constexpr std::size_t password        = 113;
constexpr std::size_t access_level    = 134;
constexpr std::size_t tail            = 135;
constexpr std::size_t size            = 176;
static_assert(tail + 41 == size);
} // namespace user_record

// One record as read. Every byte of the 176 lies in exactly one field, so
// the bytes the system does not interpret go back unchanged.
struct UserRecord
{
        std::uint8_t head = 0;
        platform::TextField<31> name{};
        platform::TextField<39> first_call_date{};
        platform::TextField<42> h_text{};
        platform::TextField<21> password{};
        char access_level = 0;
        std::array<std::uint8_t, 41> tail{};
};

using UserBytes = std::array<std::uint8_t, user_record::size>;

UserBytes encode_user(const UserRecord& record);
UserRecord decode_user(const UserBytes& bytes);
// The record in the first user_record::size bytes of `bytes`.
UserRecord decode_user(std::string_view bytes);

// USER.CTL in the host path.
std::string user_file_path();

// Hands every whole record of USER.CTL to `visit`, in file order, and gives
// the number of bytes after the last whole record; none when the file
// cannot be opened. Changes nothing. A read that fails ends the process
// (exit code 2).
std::optional<std::int64_t>
scan_user_records(const std::function<void(const UserRecord&)>& visit);

using PasswordBytes = std::array<std::uint8_t, 21>;

// The password field as write_user_record stores it: the text and zero
// bytes to the field's end, so that no tail of an older, longer password
// is left behind its zero byte.
PasswordBytes encode_password(const UserRecord& record);

// Fills `record` with the first record of USER.CTL whose name matches
// `caller_name` and gives its 1-based position. Without a match it writes
// the fatal-stop trace and gives none; the run then shows NOTICE_NO_USER.
// A piece shorter than a record at the end of the file is not a record.
// A file that cannot be opened or read ends the process (exit code 2).
std::optional<int> find_user_record(const std::string& caller_name,
                                    UserRecord& record);

// Stores the record's new password in USER.CTL: finds the first record whose
// name matches record.name again and writes there only the password field
// (encode_password), so that whatever the host changed in the file while the
// caller was typing stays. The search and the write are made under the
// file's lock, and the write is flushed to disk. Returns only on success: no
// match ends the process with exit code 3, a file that cannot be opened,
// locked, read, written or flushed with exit code 2; `before_stop`, when given,
// runs first, before the failure is logged.
void write_user_record(const UserRecord& record,
                       const std::function<void()>& before_stop = {});
