#include "records/password_commit.h"

#include "platform/dos_file.h"

#include <optional>

using namespace platform;

namespace {

// A file opened for the change and locked against other runs until it is
// closed.
std::optional<DosFile> open_locked(const std::string& path)
{
        auto file = DosFile::open(path, OpenMode::read_write, Transfer::binary);
        if (!file || !file->lock(LockKind::exclusive))
                return std::nullopt;
        return file;
}

// How far a write got. One that fails is taken back by the file layer; one
// that was written but not flushed is on the file until it is put back.
enum class Put { flushed, not_written, not_flushed };

// Writes the bytes at `offset` and flushes them to disk.
template <typename Bytes>
Put put_at(DosFile& file, std::int64_t offset, const Bytes& bytes)
{
        if (!file.seek(offset) || !file.write(bytes.data(), bytes.size()))
                return Put::not_written;
        return file.sync() ? Put::flushed : Put::not_flushed;
}

// The password field's bytes as they lie in the record.
PasswordBytes password_field(const UserRecord& record)
{
        PasswordBytes bytes{};
        put_field(bytes.data(), 0, record.password);
        return bytes;
}

// One record of the change: where it lies and what it held there.
struct Held
{
        DosFile& file;
        std::int64_t offset;
};

} // namespace

Commit commit_password_change(const std::string& control_path,
                              const std::string& user_path,
                              const UserRecord& user, std::int64_t now)
{
        const std::string name = field_text(user.name);
        auto control           = open_locked(control_path);
        if (!control)
                return {CommitResult::control_file_failed, {}};
        HistoryRecord found_history;
        const RecordScan history_at =
            seek_history(*control, name, found_history);
        if (history_at.failed)
                return {CommitResult::control_file_failed, {}};
        if (!history_at.found)
                return {CommitResult::no_history, {}};

        auto users = open_locked(user_path);
        if (!users)
                return {CommitResult::user_file_failed, {}};
        UserRecord found_user;
        const RecordScan user_at = seek_user(*users, name, found_user);
        if (user_at.failed)
                return {CommitResult::user_file_failed, {}};
        if (!user_at.found)
                return {CommitResult::no_user, {}};

        const Held history{*control, *history_at.found};
        const Held password{*users, *user_at.found +
                                        std::int64_t{user_record::password}};
        // What was written is put back, the later file first. Should the
        // old password not go back, the history stays marked due, so that
        // the caller is asked again at the next call.
        const auto put_back = [&](bool password_on_file) {
                if (password_on_file &&
                    put_at(password.file, password.offset,
                           password_field(found_user)) != Put::flushed)
                        return;
                put_at(history.file, history.offset,
                       encode_history(found_history));
        };

        HistoryRecord due = found_history;
        due.last_change   = 0;
        if (put_at(history.file, history.offset, encode_history(due)) !=
            Put::flushed) {
                put_back(false);
                return {CommitResult::control_file_failed, {}};
        }
        if (const Put put =
                put_at(password.file, password.offset, encode_password(user));
            put != Put::flushed) {
                put_back(put == Put::not_flushed);
                return {CommitResult::user_file_failed, {}};
        }
        HistoryRecord changed = found_history;
        record_password_change(changed, field_text(user.password), now);
        if (put_at(history.file, history.offset, encode_history(changed)) !=
            Put::flushed) {
                put_back(true);
                return {CommitResult::control_file_failed, {}};
        }
        // The file holds every caller's last passwords: whoever made it
        // readable to others, a change makes it private again. A file that
        // is not ours to change keeps its mode; the set-up check names it.
        control->make_private();
        return {CommitResult::stored, changed};
}
