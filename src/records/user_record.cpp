#include "records/user_record.h"

#include "platform/dos_file.h"
#include "records/name_match.h"
#include "records/record_scan.h"
#include "services/notices.h"
#include "services/run_state.h"

#include <cstring>
#include <optional>

using namespace platform;

namespace {

// The first record named `name`, copied into `record`.
std::optional<std::int64_t>
seek_user(DosFile& file, const std::string& path, const std::string& name,
          UserRecord& record, const std::function<void()>& before_stop = {})
{
        return scan_records(
                   file, path, 0, user_record::size,
                   [&](std::string_view bytes) {
                           if (!field_holds_name(
                                   std::string_view(
                                       bytes.data() + user_record::name, 31),
                                   name))
                                   return false;
                           record = decode_user(bytes);
                           return true;
                   },
                   before_stop)
            .found;
}

} // namespace

std::string user_file_path()
{
        return run_state.host_path + "USER.CTL";
}

std::optional<std::int64_t>
scan_user_records(const std::function<void(const UserRecord&)>& visit)
{
        const std::string path = user_file_path();
        auto file = DosFile::open(path, OpenMode::read, Transfer::binary);
        if (!file)
                return std::nullopt;
        return scan_records(*file, path, 0, user_record::size,
                            [&](std::string_view bytes) {
                                    visit(decode_user(bytes));
                                    return false;
                            })
            .stray;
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
        UserBytes copy{};
        std::memcpy(copy.data(), bytes.data(), copy.size());
        return decode_user(copy);
}

PasswordBytes encode_password(const UserRecord& record)
{
        PasswordBytes field{};
        const std::string text =
            field_text(record.password).substr(0, record.password.size() - 1);
        std::copy(text.begin(), text.end(), field.begin());
        return field;
}

std::optional<int> find_user_record(const std::string& caller_name,
                                    UserRecord& record)
{
        const std::string path = user_file_path();
        auto file = DosFile::open(path, OpenMode::read, Transfer::binary);
        if (!file)
                end_process(fatal_cannot_open(path));
        if (const auto start = seek_user(*file, path, caller_name, record))
                return static_cast<int>(*start /
                                        std::int64_t{user_record::size}) +
                       1;
        fatal_trace_cannot_locate(caller_name, path);
        return std::nullopt;
}

void write_user_record(const UserRecord& record,
                       const std::function<void()>& before_stop)
{
        const std::string path = user_file_path();
        const auto fail        = [&] {
                if (before_stop)
                        before_stop();
                end_process(fatal_cannot_open(path));
        };
        const std::string name = field_text(record.name);
        // Found again and written under the lock, so that no other run's
        // write falls between the two.
        auto file = DosFile::open(path, OpenMode::read_write, Transfer::binary);
        if (!file || !file->lock(LockKind::exclusive))
                fail();
        UserRecord on_disk;
        const auto start = seek_user(*file, path, name, on_disk, before_stop);
        if (!start) {
                if (before_stop)
                        before_stop();
                end_process(fatal_cannot_locate(name, path, NOTICE_NO_USER));
        }
        // The password field and nothing else of the record: the host may
        // have changed the rest meanwhile.
        const PasswordBytes password = encode_password(record);
        if (!file->seek(*start + std::int64_t{user_record::password}) ||
            !file->write(password.data(), password.size()) || !file->sync())
                fail();
}
