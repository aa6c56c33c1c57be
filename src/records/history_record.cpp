#include "records/history_record.h"

#include "platform/dos/dos_file.h"
#include "platform/process/clock.h"
#include "records/name_match.h"
#include "records/user_record.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace platform;

namespace {

// A copy of a zero-padded text, cut to fit.
template <std::size_t N>
TextField<N> padded(const std::string& text)
{
        TextField<N> field{};
        std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
        return field;
}

} // namespace

RecordScan scan_history(DosFile& file,
                        const std::function<bool(std::string_view)>& visit)
{
        return scan_records(file, history_record::first, history_record::size,
                            visit);
}

RecordScan seek_history(DosFile& file, const std::string& name,
                        HistoryRecord& record, std::int64_t from)
{
        return scan_records(file, from, history_record::size,
                            [&](std::string_view bytes) {
                                    if (!holds_history_name(bytes, name))
                                            return false;
                                    record = decode_history(bytes);
                                    return true;
                            });
}

bool holds_history_name(std::string_view bytes, std::string_view name)
{
        return field_holds_name(
            std::string_view(bytes.data() + history_record::name, 31), name);
}

bool holds_history_of(DosFile& file, std::string_view name, std::int64_t offset)
{
        if (!file.seek(offset))
                return false;
        const std::string_view bytes = file.read_view(history_record::size);
        return bytes.size() == history_record::size &&
               holds_history_name(bytes, name);
}

std::string_view history_name(std::string_view bytes)
{
        return stored_text(bytes.substr(history_record::name, 31));
}

HistoryRecord decode_history(std::string_view bytes)
{
        HistoryBytes copy{};
        std::memcpy(copy.data(), bytes.data(), copy.size());
        return decode_history(copy);
}

HistoryBytes encode_history(const HistoryRecord& r)
{
        namespace at = history_record;
        HistoryBytes b{};
        put_field(b.data(), at::name, r.name);
        put_field(b.data(), at::password_1, r.password_1);
        put_le32(b.data() + at::set_on_1,
                 static_cast<std::uint32_t>(r.set_on_1));
        put_field(b.data(), at::password_2, r.password_2);
        put_le32(b.data() + at::set_on_2,
                 static_cast<std::uint32_t>(r.set_on_2));
        put_field(b.data(), at::password_3, r.password_3);
        put_le32(b.data() + at::set_on_3,
                 static_cast<std::uint32_t>(r.set_on_3));
        put_le32(b.data() + at::last_change,
                 static_cast<std::uint32_t>(r.last_change));
        return b;
}

bool write_last_change(DosFile& file, std::int64_t record_at,
                       std::int32_t last_change)
{
        constexpr std::size_t at = history_record::last_change;
        HistoryRecord record;
        record.last_change       = last_change;
        const HistoryBytes bytes = encode_history(record);
        return file.seek(record_at + std::int64_t{at}) &&
               file.write(bytes.data() + at, history_record::size - at);
}

HistoryRecord decode_history(const HistoryBytes& b)
{
        namespace at = history_record;
        HistoryRecord r;
        get_field(b.data(), at::name, r.name);
        get_field(b.data(), at::password_1, r.password_1);
        r.set_on_1 =
            static_cast<std::int32_t>(get_le32(b.data() + at::set_on_1));
        get_field(b.data(), at::password_2, r.password_2);
        r.set_on_2 =
            static_cast<std::int32_t>(get_le32(b.data() + at::set_on_2));
        get_field(b.data(), at::password_3, r.password_3);
        r.set_on_3 =
            static_cast<std::int32_t>(get_le32(b.data() + at::set_on_3));
        r.last_change =
            static_cast<std::int32_t>(get_le32(b.data() + at::last_change));
        return r;
}

std::int32_t to_record_time(std::int64_t seconds)
{
        // The DOS time value is 32 bits wide; from 2038 on it wraps.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

namespace {

// The control file, opened read-write without create: one that is gone
// now is not made again, empty (its settings and every history record
// would be lost). Without its configuration record the file is not the one
// the run was started with; a history record behind a gap of zero bytes
// would make it a foreign file to every later start.
Opened open_control_file(const std::string& path, LockKind lock)
{
        auto file = DosFile::open(path, OpenMode::read_write, Transfer::binary);
        if (file &&
            (!file->lock(lock) ||
             file->size().value_or(0) < std::int64_t{history_record::first}))
                return Opened(file->failure());
        return file;
}

// A lookup that failed, and why.
HistoryLookup failed_lookup(const std::optional<FileFailure>& failure)
{
        return {Lookup::failed, 0, {}, false, failure};
}

// The search from `first` on, as a lookup.
HistoryLookup look_up(DosFile& file, const std::string& name,
                      std::int64_t first)
{
        HistoryLookup lookup;
        const RecordScan search =
            seek_history(file, name, lookup.record, first);
        if (search.failed)
                lookup = failed_lookup(file.failure());
        else if (search.found)
                lookup = {Lookup::found, *search.found, lookup.record, false};
        else
                lookup.offset = search.after_last;
        return lookup;
}

// The record a first lookup makes for the user.
HistoryRecord first_history(const UserRecord& user, std::int32_t now)
{
        // A slot holds at most 20 characters and always its zero byte.
        const std::string password = field_text(user.password).substr(0, 20);
        HistoryRecord history;
        history.name        = padded<31>(field_text(user.name));
        history.password_1  = padded<21>(password);
        history.password_2  = history.password_1;
        history.password_3  = history.password_1;
        history.set_on_1    = now;
        history.set_on_2    = now;
        history.set_on_3    = now;
        history.last_change = now;
        return history;
}

} // namespace

HistoryLookup find_history(const std::string& path, const std::string& name)
{
        auto file = open_control_file(path, LockKind::shared);
        if (!file)
                return failed_lookup(file.failure());
        return look_up(*file, name, history_record::first);
}

HistoryLookup create_history(const std::string& path, const UserRecord& user,
                             std::int64_t search_from, std::int64_t now)
{
        // The search and the append under one lock: two runs never append
        // at the same offset.
        auto file = open_control_file(path, LockKind::exclusive);
        if (!file)
                return failed_lookup(file.failure());
        HistoryLookup lookup =
            look_up(*file, field_text(user.name),
                    std::max(search_from, std::int64_t{history_record::first}));
        if (lookup.result != Lookup::missing)
                return lookup;

        lookup.record = first_history(user, to_record_time(now));
        // Until a change is confirmed the record on disk says none was ever
        // made, so a caller who leaves before confirming is asked again.
        HistoryRecord unchanged  = lookup.record;
        unchanged.last_change    = 0;
        const HistoryBytes bytes = encode_history(unchanged);
        const auto length        = file->size();
        if (!length || !file->seek(lookup.offset))
                return failed_lookup(file->failure());
        // A short piece behind the last record is overwritten; should the
        // record not reach the disk, the file gets its former bytes back.
        std::string piece(static_cast<std::size_t>(*length - lookup.offset),
                          '\0');
        if (!file->read_exact(piece.data(), piece.size()) ||
            !file->seek(lookup.offset))
                return failed_lookup(file->failure());
        if (!file->write(bytes.data(), bytes.size()))
                return failed_lookup(file->failure());
        if (!file->sync()) {
                file->truncate(lookup.offset);
                file->seek(lookup.offset);
                file->write(piece);
                return failed_lookup(file->failure());
        }
        lookup.result = Lookup::found;
        lookup.made   = true;
        return lookup;
}

void record_password_change(HistoryRecord& history,
                            std::string_view new_password, std::int64_t now)
{
        const std::int32_t at = to_record_time(now);
        // A password is remembered once. Should the record already hold the
        // new one (another run of the caller stored it meanwhile), that
        // copy leaves its slot instead of the oldest password.
        const bool in_slot_1 =
            names_match(field_text(history.password_1), new_password);
        const bool in_slot_2 =
            !in_slot_1 &&
            names_match(field_text(history.password_2), new_password);
        if (!in_slot_1 && !in_slot_2) {
                set_field_text(history.password_3,
                               field_text(history.password_2));
                history.set_on_3 = history.set_on_2;
        }
        if (!in_slot_1) {
                set_field_text(history.password_2,
                               field_text(history.password_1));
                history.set_on_2 = history.set_on_1;
        }
        set_field_text(history.password_1, new_password);
        history.set_on_1    = at;
        history.last_change = at;
}
