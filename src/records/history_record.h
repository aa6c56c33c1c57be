// The password history: one record per user in the control file, behind
// the configuration record.
#pragma once

#include "platform/dos/dos_file.h"
#include "platform/dos/record_bytes.h"
#include "records/config_record.h"
#include "records/record_scan.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct UserRecord;

// Byte layout, little-endian, no gaps (set_on_2 at an odd offset). Times
// are signed 32-bit seconds since 1 January 1970.
//   offset size field
//        0   31 name          zero bytes to the end, or the field full
//       31   21 password_1    the newest password
//       52    4 set_on_1      when password_1 was recorded
//       56   21 password_2
//       77    4 set_on_2
//       81   21 password_3    the oldest password
//      102    4 set_on_3
//      106    4 last_change   the days until a change count from here
namespace history_record {
constexpr std::size_t name        = 0;
constexpr std::size_t password_1  = 31;
constexpr std::size_t set_on_1    = 52;
constexpr std::size_t password_2  = 56;
constexpr std::size_t set_on_2    = 77;
constexpr std::size_t password_3  = 81;
constexpr std::size_t set_on_3    = 102;
constexpr std::size_t last_change = 106;
constexpr std::size_t size        = 110;
static_assert(last_change + 4 == size);

// The first history record follows the configuration record.
constexpr std::size_t first = config_record::size;
} // namespace history_record

struct HistoryRecord
{
        platform::TextField<31> name{};
        platform::TextField<21> password_1{};
        std::int32_t set_on_1 = 0;
        platform::TextField<21> password_2{};
        std::int32_t set_on_2 = 0;
        platform::TextField<21> password_3{};
        std::int32_t set_on_3    = 0;
        std::int32_t last_change = 0;
};

using HistoryBytes = std::array<std::uint8_t, history_record::size>;

HistoryBytes encode_history(const HistoryRecord& record);
HistoryRecord decode_history(const HistoryBytes& bytes);
// The record in the first history_record::size bytes of `bytes`.
HistoryRecord decode_history(std::string_view bytes);
// The name text of the record in `bytes`, where it lies.
std::string_view history_name(std::string_view bytes);

// Reads the history records of the open control file in file order, each
// where it lies in the read buffer, until `visit` takes one (returns true).
// A piece shorter than a record at the end is no record.
RecordScan scan_history(platform::DosFile& file,
                        const std::function<bool(std::string_view)>& visit);

// The scan for the first record named `name` (as names are matched), which
// is decoded into `record` when found; the records before `from` are not
// looked at.
RecordScan seek_history(platform::DosFile& file, const std::string& name,
                        HistoryRecord& record,
                        std::int64_t from = history_record::first);

// Writes the last_change of the record at `record_at` in the open control
// file, as encode_history lays it out, and no other byte of the record.
bool write_last_change(platform::DosFile& file, std::int64_t record_at,
                       std::int32_t last_change);

// Whether the record in `bytes` is named `name`, as names are matched.
bool holds_history_name(std::string_view bytes, std::string_view name);

// Whether the open control file still holds the record named `name` at
// `offset`, where a lookup found or made it: records are never moved or
// removed, so this is the only place to look.
bool holds_history_of(platform::DosFile& file, std::string_view name,
                      std::int64_t offset);

// A clock value (platform::wall_clock_now) as the records hold it.
std::int32_t to_record_time(std::int64_t seconds);

// The caller's history record in the control file. Found, `offset` is where
// it lies; missing, it is the offset after the last whole record, where a
// new one goes. `made`: the record was appended just now.
struct HistoryLookup
{
        Lookup result       = Lookup::missing;
        std::int64_t offset = 0;
        HistoryRecord record;
        bool made = false;
        std::optional<platform::FileFailure> failure{}; // why it `failed`
};

// Looks for the record named `name` in the control file at `path`, under a
// shared lock, changing nothing. A control file that cannot be opened (it
// is never made again here), locked or read, or that is shorter than the
// configuration record, is `failed`.
HistoryLookup find_history(const std::string& path, const std::string& name);

// Appends the caller's first record behind the last whole record, under the
// file's lock, unless another run appended one for the name since the
// lookup that ended at `search_from` (the records before it are not looked
// at again: records are never moved or removed). A new record holds the
// user's name and current password (three times) and `now` in all four
// times; on disk, though, its last_change stays 0 until the first change
// is written, so a run that ends before that leaves the change due at the
// next call. Gives the record as it stands then; `failed` when the file
// cannot be opened, locked, read or written.
HistoryLookup create_history(const std::string& path, const UserRecord& user,
                             std::int64_t search_from, std::int64_t now);

// The slots move down by one, each password with its time; the confirmed
// password becomes password_1, and it and last_change get `now`. A slot
// that holds the confirmed password already (letters compared without
// regard to case) is the one dropped, not the oldest: no password is
// remembered twice.
void record_password_change(HistoryRecord& history,
                            std::string_view new_password, std::int64_t now);
