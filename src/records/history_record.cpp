#include "records/history_record.h"

#include "platform/clock.h"
#include "platform/dos_file.h"
#include "records/name_match.h"
#include "records/user_record.h"
#include "services/config_file.h"
#include "services/notices.h"
#include "services/run_state.h"

#include <cstring>

using namespace platform;

namespace {

// The control file, opened for a change and locked against other runs for
// as long as it stays open. It was read at start-up: one that is gone now
// is not made again, empty (its settings and every history record would be
// lost), but is a file that cannot be opened.
DosFile open_locked_control_file(const std::string& path)
{
        auto file = DosFile::open(path, OpenMode::read_write, Transfer::binary);
        if (!file || !file->lock(LockKind::exclusive))
                end_process(fatal_cannot_open(path));
        return std::move(*file);
}

// Writes the record and flushes it to disk before the lock goes with the
// file.
void write_at(DosFile& file, const std::string& path, std::int64_t offset,
              const HistoryRecord& record)
{
        const HistoryBytes bytes = encode_history(record);
        if (!file.seek(offset) || !file.write(bytes.data(), bytes.size()) ||
            !file.sync())
                end_process(fatal_cannot_open(path));
}

// Finds the caller's record again and overwrites it with what `change`
// makes of it; gives the record as it was.
template <typename Change>
HistoryRecord rewrite_history(const UserRecord& user, Change change)
{
        const std::string path = control_file_path();
        const std::string name = field_text(user.name);
        DosFile file           = open_locked_control_file(path);
        HistoryRecord on_disk;
        const RecordScan search = seek_history(file, path, name, on_disk);
        if (!search.found)
                end_process(fatal_cannot_locate(name, path, NOTICE_NO_HISTORY));
        write_at(file, path, *search.found, change(on_disk));
        return on_disk;
}

// A copy of a zero-padded text, cut to fit.
template <std::size_t N>
TextField<N> padded(const std::string& text)
{
        TextField<N> field{};
        std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
        return field;
}

} // namespace

RecordScan scan_history(DosFile& file, const std::string& path,
                        const std::function<bool(std::string_view)>& visit)
{
        return scan_records(file, path, history_record::first,
                            history_record::size, visit);
}

RecordScan seek_history(DosFile& file, const std::string& path,
                        const std::string& name, HistoryRecord& record)
{
        return scan_records(file, path, history_record::first,
                            history_record::size, [&](std::string_view bytes) {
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

HistoryPlace find_or_create_history(const UserRecord& user,
                                    HistoryRecord& history)
{
        const std::string path = control_file_path();
        const std::string name = field_text(user.name);
        // The search and the append under one lock: two runs never append
        // at the same offset.
        DosFile file = open_locked_control_file(path);
        // Without its configuration record the file is not the one the run
        // was started with; a history record behind a gap of zero bytes
        // would make it a foreign file to every later start.
        if (file.size().value_or(0) < std::int64_t{history_record::first})
                end_process(fatal_cannot_open(path));

        const RecordScan search = seek_history(file, path, name, history);
        if (search.found)
                return {*search.found, false};

        const std::int32_t now = to_record_time(wall_clock_now());
        // A slot holds at most 20 characters and always its zero byte.
        const std::string password = field_text(user.password).substr(0, 20);
        history                    = HistoryRecord{};
        history.name               = padded<31>(name);
        history.password_1         = padded<21>(password);
        history.password_2         = history.password_1;
        history.password_3         = history.password_1;
        history.set_on_1           = now;
        history.set_on_2           = now;
        history.set_on_3           = now;
        history.last_change        = now;

        // Until a change is confirmed the record on disk says none was ever
        // made, so a caller who leaves before confirming is asked again.
        HistoryRecord unchanged = history;
        unchanged.last_change   = 0;
        write_at(file, path, search.after_last, unchanged);
        return {search.after_last, true};
}

void record_password_change(HistoryRecord& history,
                            std::string_view new_password, std::int64_t now)
{
        const std::int32_t at = to_record_time(now);
        set_field_text(history.password_3, field_text(history.password_2));
        history.set_on_3 = history.set_on_2;
        set_field_text(history.password_2, field_text(history.password_1));
        history.set_on_2 = history.set_on_1;
        set_field_text(history.password_1, new_password);
        history.set_on_1    = at;
        history.last_change = at;
}

HistoryRecord write_history_record(const UserRecord& user,
                                   const HistoryRecord& history)
{
        return rewrite_history(user,
                               [&](const HistoryRecord&) { return history; });
}

HistoryRecord mark_history_due(const UserRecord& user)
{
        return rewrite_history(user, [](HistoryRecord record) {
                record.last_change = 0;
                return record;
        });
}
