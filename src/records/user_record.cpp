/*
 * Reads and searches USER.CTL and converts its records between raw bytes and UserRecord. The
 * searches run through scan_records with a callback that either stops at a matching name or visits
 * every record; find_user_record adds the opening of the file and turns the offset found into a
 * position. Encoding and decoding share the offsets in user_record, so a field changed in one
 * direction must change in the other. The files opened here are opened for reading only, while
 * seek_user works on a file its caller has opened.
 */
#include "records/user_record.h"

#include "platform/dos/dos_file.h"
#include "records/name_match.h"

#include <cstring>
#include <optional>

using namespace platform;

std::string user_file_path(const std::string& host_path)
{
        return host_path + "USER.CTL";
}

RecordScan seek_user(DosFile& file, const std::string& name, UserRecord& record)
{
        return scan_records(
            file, 0, user_record::size, [&](std::string_view bytes) {
                    // The name is tested on the raw bytes in the read buffer, so only the record
                    // that matches is decoded. The view is bounded at 31 bytes because a full name
                    // has no zero byte to end it.
                    if (!field_holds_name(
                            std::string_view(bytes.data() + user_record::name,
                                             31),
                            name))
                            return false;
                    record = decode_user(bytes);
                    return true;
            });
}

std::optional<std::int64_t>
scan_user_records(const std::string& path,
                  const std::function<void(const UserRecord&)>& visit)
{
        auto file = DosFile::open(path, OpenMode::read, Transfer::binary);
        if (!file)
                return std::nullopt;
        const RecordScan scan = scan_records(*file, 0, user_record::size,
                                             [&](std::string_view bytes) {
                                                     visit(decode_user(bytes));
                                                     // Taking no record keeps the scan running to the end
                                                     // of the file, which the count of stray bytes
                                                     // depends on: a file of 360 bytes gives two visits
                                                     // and a stray of 8.
                                                     return false;
                                             });
        if (scan.failed)
                return std::nullopt;
        return scan.stray;
}

UserBytes encode_user(const UserRecord& r)
{
        namespace at = user_record;
        UserBytes b{};
        b[at::head] = r.head;
        put_field(b.data(), at::name, r.name);
        put_field(b.data(), at::first_call_date, r.first_call_date);
        put_field(b.data(), at::h_text, r.h_text);
        put_field(b.data(), at::password, r.password);
        b[at::access_level] = static_cast<std::uint8_t>(r.access_level);
        std::copy(r.tail.begin(), r.tail.end(), b.begin() + at::tail);
        return b;
}

UserRecord decode_user(const UserBytes& b)
{
        namespace at = user_record;
        UserRecord r;
        r.head = b[at::head];
        get_field(b.data(), at::name, r.name);
        get_field(b.data(), at::first_call_date, r.first_call_date);
        get_field(b.data(), at::h_text, r.h_text);
        get_field(b.data(), at::password, r.password);
        r.access_level = static_cast<char>(b[at::access_level]);
        std::copy_n(b.begin() + at::tail, r.tail.size(), r.tail.begin());
        return r;
}

UserRecord decode_user(std::string_view bytes)
{
        // Exactly one record is copied, so `bytes` must hold at least 176 bytes; the length is not
        // checked.
        UserBytes copy{};
        std::memcpy(copy.data(), bytes.data(), copy.size());
        return decode_user(copy);
}

PasswordBytes encode_password(const UserRecord& record)
{
        PasswordBytes field{};
        // Cutting the text to 20 characters keeps the last of the 21 bytes zero, so the stored
        // password has a terminator at any length.
        const std::string text =
            field_text(record.password).substr(0, record.password.size() - 1);
        std::copy(text.begin(), text.end(), field.begin());
        return field;
}

UserLookup find_user_record(const std::string& path,
                            const std::string& caller_name)
{
        UserLookup lookup;
        auto file = DosFile::open(path, OpenMode::read, Transfer::binary);
        if (!file) {
                lookup.result  = Lookup::failed;
                lookup.failure = file.failure();
                return lookup;
        }
        const RecordScan scan = seek_user(*file, caller_name, lookup.record);
        // A search cut short by a read error proves nothing about the caller, so it must not be
        // left at `missing`.
        if (scan.failed) {
                lookup.result  = Lookup::failed;
                lookup.failure = file->failure();
        } else if (scan.found) {
                lookup.result = Lookup::found;
                // Records have no header before them, so an offset of 352 is 352 / 176 + 1,
                // position 3.
                lookup.position =
                    static_cast<int>(*scan.found /
                                     std::int64_t{user_record::size}) +
                    1;
        }
        return lookup;
}
