#include "records/password_commit.h"

#include "platform/dos/dos_file.h"

#include <array>
#include <optional>

using namespace platform;

namespace {

// A file opened for the change and locked against other runs until it is
// closed.
Opened open_locked(const std::string& path)
{
        auto file = DosFile::open(path, OpenMode::read_write, Transfer::binary);
        if (file && !file->lock(LockKind::exclusive))
                return Opened(file->failure());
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

// One write of the change, between two neighbouring states: where it goes
// and the bytes it puts there on the way to the change and on the way back.
struct Step
{
        DosFile& file;
        std::int64_t offset;
        std::string forward;
        std::string back;
};

template <std::size_t N>
std::string as_bytes(const std::array<std::uint8_t, N>& bytes)
{
        return std::string(bytes.begin(), bytes.end());
}

// Turns the change back from state `reached` (the number of steps made),
// step by step. A step back that is not written leaves the state where it
// is; one whose flush fails is on the file but perhaps not on the disk,
// and the step after it would write the other file, which the disk might
// then hold without it: the way back ends at either.
Left turn_back(std::array<Step, 3>& steps, std::size_t reached)
{
        while (reached > 0) {
                Step& step    = steps[reached - 1];
                const Put put = put_at(step.file, step.offset, step.back);
                if (put == Put::not_written)
                        break;
                --reached;
                if (put == Put::not_flushed)
                        break;
        }
        switch (reached) {
        case 0:
                return Left::old_password;
        case 1:
                return Left::old_password_due;
        default:
                return Left::new_password;
        }
}

// A change that failed before anything was written.
Commit failed(CommitResult result, const std::optional<FileFailure>& failure)
{
        return {result, {}, Left::old_password, failure};
}

} // namespace

Commit commit_password_change(const std::string& control_path,
                              const std::string& user_path,
                              const UserRecord& user, std::int64_t now)
{
        const std::string name = field_text(user.name);
        auto control           = open_locked(control_path);
        if (!control)
                return failed(CommitResult::control_file_failed,
                              control.failure());
        HistoryRecord found_history;
        const RecordScan history_at =
            seek_history(*control, name, found_history);
        if (history_at.failed)
                return failed(CommitResult::control_file_failed,
                              control->failure());
        if (!history_at.found)
                return {CommitResult::no_history, {}};

        auto users = open_locked(user_path);
        if (!users)
                return failed(CommitResult::user_file_failed, users.failure());
        UserRecord found_user;
        const RecordScan user_at = seek_user(*users, name, found_user);
        if (user_at.failed)
                return failed(CommitResult::user_file_failed, users->failure());
        if (!user_at.found)
                return {CommitResult::no_user, {}};

        HistoryRecord due     = found_history;
        due.last_change       = 0;
        HistoryRecord changed = found_history;
        record_password_change(changed, field_text(user.password), now);
        const std::int64_t password_at =
            *user_at.found + std::int64_t{user_record::password};
        // The writes from state A to D (see the header), each with its way
        // back.
        std::array steps{
            Step{*control, *history_at.found, as_bytes(encode_history(due)),
                 as_bytes(encode_history(found_history))},
            Step{*users,   password_at,       as_bytes(encode_password(user)),
                 as_bytes(password_field(found_user))   },
            Step{*control, *history_at.found, as_bytes(encode_history(changed)),
                 as_bytes(encode_history(due))          },
        };
        for (std::size_t made = 0; made < steps.size(); ++made) {
                Step& step    = steps[made];
                const Put put = put_at(step.file, step.offset, step.forward);
                if (put == Put::flushed)
                        continue;
                const CommitResult result =
                    &step.file == &*control ? CommitResult::control_file_failed
                                            : CommitResult::user_file_failed;
                // A write that failed was taken back by the file layer; one
                // that was not flushed is on the file.
                const std::size_t reached =
                    put == Put::not_written ? made : made + 1;
                const Left left = turn_back(steps, reached);
                // Why, as the file's latest call that failed tells it.
                return {result, {}, left, step.file.failure()};
        }
        // The file holds every caller's last passwords: whoever made it
        // readable to others, a change makes it private again. A file that
        // is not ours to change keeps its mode; the set-up check names it.
        control->make_private();
        return {CommitResult::stored, changed};
}
