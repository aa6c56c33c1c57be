// The host's user records: USER.CTL, fixed 176-byte records without header.
#pragma once

#include "platform/dos/dos_file.h"
#include "platform/dos/record_bytes.h"
#include "records/record_scan.h"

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

// USER.CTL in the host path (which ends in a backslash).
std::string user_file_path(const std::string& host_path);

// Hands every whole record of USER.CTL at `path` to `visit`, in file order,
// and gives the number of bytes after the last whole record; none when the
// file cannot be opened or read. Changes nothing.
std::optional<std::int64_t>
scan_user_records(const std::string& path,
                  const std::function<void(const UserRecord&)>& visit);

// The scan of the open USER.CTL for the first record whose name matches
// `name`, which is decoded into `record` when found.
RecordScan seek_user(platform::DosFile& file, const std::string& name,
                     UserRecord& record);

using PasswordBytes = std::array<std::uint8_t, 21>;

// The password field as a change stores it: the text and zero bytes to the
// field's end, so that no tail of an older, longer password is left behind
// its zero byte.
PasswordBytes encode_password(const UserRecord& record);

// The caller's record of USER.CTL and its 1-based position.
struct UserLookup
{
        Lookup result = Lookup::missing;
        UserRecord record;
        int position = 0;
        std::optional<platform::FileFailure> failure{}; // why it `failed`
};

// The first record of USER.CTL at `path` whose name matches `caller_name`.
// A piece shorter than a record at the end of the file is not a record.
UserLookup find_user_record(const std::string& path,
                            const std::string& caller_name);
