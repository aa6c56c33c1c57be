#include "records/password_commit.h"

#include "fakes/fake_file_io.h"
#include "platform/dos/dos_path.h"
#include "record_fixture.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <vector>

namespace {

using ageing_test::as_string;
using ageing_test::config_bytes;
using ageing_test::history_bytes;
using ageing_test::history_of;
using ageing_test::user_bytes;
using fakes::FakeFileIo;
using platform::field_text;
using platform::set_field_text;

constexpr std::int64_t fixed_now = 1'798'000'000;

// A password field of `text` and zero bytes to its end.
std::string zero_filled(const std::string& text)
{
        return text + std::string(21 - text.size(), '\0');
}

// USER.CTL of three records, the caller's in the middle with the password
// SECRET, and the control file with the caller's history record between
// two others and a later twin of it behind them. The caller has typed the
// new password ABCD.
class CommitTest : public ageing_test::RecordTest
{
public:
        void SetUp() override
        {
                users = user_bytes("ALICE", "APASS1", 1) +
                        user_bytes("JOHN SMITH", "SECRET", 2) +
                        user_bytes("ZED", "ZPASS1", 3);
                front = config_bytes() + history_bytes("ALICE", 1);
                back = history_bytes("ZED", 3) + history_bytes("JOHN SMITH", 4);
                control = front + history_bytes("JOHN SMITH", 2) + back;
                write_files();
                const UserLookup found =
                    find_user_record(user_path(), "JOHN SMITH");
                ASSERT_EQ(found.result, Lookup::found);
                caller = found.record;
                set_field_text(caller.password, "ABCD");
        }

        void write_files() const
        {
                tree.write("USER.CTL", users);
                tree.write("VORNEKA/ROTAKEY.CTL", control, 0600);
        }

        std::string user_path() const { return user_file_path(dos_path("")); }
        std::string control_path() const
        {
                return dos_path("VORNEKA\\ROTAKEY.CTL");
        }
        std::string users_now() const { return tree.read("USER.CTL"); }
        std::string control_now() const
        {
                return tree.read("VORNEKA/ROTAKEY.CTL");
        }

        Commit commit() const
        {
                return commit_password_change(control_path(), user_path(),
                                              caller, fixed_now);
        }

        // `image` with the password field of its record `record` as the
        // change leaves it.
        static std::string changed_users(std::string image,
                                         std::size_t record = 1)
        {
                image.replace(record * user_record::size +
                                  user_record::password,
                              21, zero_filled("ABCD"));
                return image;
        }

        // The caller's history record once ABCD is stored over the one
        // set up.
        static HistoryRecord changed_history()
        {
                HistoryRecord history = history_of("JOHN SMITH", "PW", 2000, 2);
                record_password_change(history, "ABCD", fixed_now);
                return history;
        }
        std::string changed_control() const
        {
                return front + as_string(encode_history(changed_history())) +
                       back;
        }

        // The control file with the caller's record marked due.
        std::string due_control() const
        {
                HistoryRecord due = history_of("JOHN SMITH", "PW", 2000, 2);
                due.last_change   = 0;
                return front + as_string(encode_history(due)) + back;
        }

        // Which of the change's states the files hold (A to D, as the
        // commit's header names them), or '?' for any other.
        char state_now() const
        {
                const std::string user_file = users_now();
                const std::string history   = control_now();
                const bool old_password     = user_file == users;
                const bool new_password     = user_file == changed_users(users);
                if (history == control)
                        return old_password ? 'A' : '?';
                if (history == due_control())
                        return old_password ? 'B' : new_password ? 'C' : '?';
                if (history == changed_control())
                        return new_password ? 'D' : '?';
                return '?';
        }

        // The states that the commit's outcome says the files are in.
        static std::string states_told(const Commit& done)
        {
                switch (done.result) {
                case CommitResult::stored:
                        return "D";
                case CommitResult::control_file_failed:
                case CommitResult::user_file_failed:
                        switch (done.left) {
                        case Left::old_password:
                                return "A";
                        case Left::old_password_due:
                                return "B";
                        case Left::new_password:
                                return "CD";
                        }
                        break;
                case CommitResult::no_history:
                case CommitResult::no_user:
                        break;
                }
                return "";
        }

        // Both files as the commit found them.
        void expect_unchanged() const
        {
                EXPECT_EQ(users_now(), users);
                EXPECT_EQ(control_now(), control);
        }

        std::string users;
        std::string front, back, control;
        UserRecord caller;
};

// A short password replaces a long one: no tail of the old one is left
// behind the zero byte, and no byte outside the field changes. The history
// moves down by one from the caller's record, the twin behind it untouched.
TEST_F(CommitTest, StoresThePasswordFieldAndTheRotatedHistory)
{
        const Commit done = commit();
        ASSERT_EQ(done.result, CommitResult::stored);

        const std::size_t at    = user_record::size + user_record::password;
        const std::string after = users_now();
        ASSERT_EQ(after.size(), users.size());
        EXPECT_EQ(after.substr(at, 21), zero_filled("ABCD"));
        EXPECT_EQ(after.substr(0, at), users.substr(0, at));
        EXPECT_EQ(after.substr(at + 21), users.substr(at + 21));

        const HistoryRecord& history = done.history;
        EXPECT_EQ(field_text(history.password_1), "ABCD");
        EXPECT_EQ(field_text(history.password_2), "PW1");
        EXPECT_EQ(field_text(history.password_3), "PW2");
        EXPECT_EQ(history.set_on_1, fixed_now);
        EXPECT_EQ(history.set_on_2, 2003);
        EXPECT_EQ(history.set_on_3, 2002);
        EXPECT_EQ(history.last_change, fixed_now);
        EXPECT_EQ(control_now(),
                  front + as_string(encode_history(history)) + back);
        EXPECT_EQ(encode_history(history), encode_history(changed_history()));
}

TEST_F(CommitTest, ChangesTheHostMadeMeanwhileStay)
{
        std::string moved_caller = users;
        moved_caller.insert(0, user_bytes("NEWCOMER", "NPASS1", 4));
        std::string other_field                                     = users;
        other_field[user_record::size + user_record::access_level]  = 'Z';
        other_field[user_record::size + user_record::h_text]        = 'H';
        other_field[user_record::size + user_record::tail + 3]      = '\x7F';
        std::string other_record                                    = users;
        other_record[2 * user_record::size + user_record::password] = 'Q';
        const struct
        {
                const char* label;
                std::string on_disk;
                std::size_t caller_record;
        } cases[] = {
            {"another field of the caller's record", other_field, 1},
            {"another record", other_record, 1},
            {"a record appended", users + user_bytes("LAST", "L1", 5), 1},
            {"a record put in front", moved_caller, 2},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                write_files();
                tree.write("USER.CTL", c.on_disk);
                EXPECT_EQ(commit().result, CommitResult::stored);
                EXPECT_EQ(users_now(),
                          changed_users(c.on_disk, c.caller_record));
                EXPECT_EQ(control_now(), changed_control());
        }
}

// Two runs for one caller: the other one stored OTHER after this one read
// the history. This run's password goes in front of it, and the oldest
// one goes.
TEST_F(CommitTest, APasswordAnotherRunSetMeanwhileMovesDown)
{
        HistoryRecord theirs = history_of("JOHN SMITH", "PW", 2000, 2);
        record_password_change(theirs, "OTHER", 5000);
        tree.write("VORNEKA/ROTAKEY.CTL",
                   front + as_string(encode_history(theirs)) + back, 0600);

        const Commit done = commit();
        ASSERT_EQ(done.result, CommitResult::stored);
        const HistoryRecord& history = done.history;
        EXPECT_EQ(field_text(history.password_1), "ABCD");
        EXPECT_EQ(field_text(history.password_2), "OTHER");
        EXPECT_EQ(field_text(history.password_3), "PW1");
        EXPECT_EQ(history.set_on_1, fixed_now);
        EXPECT_EQ(history.set_on_2, 5000);
        EXPECT_EQ(history.set_on_3, 2003);
        EXPECT_EQ(control_now(),
                  front + as_string(encode_history(history)) + back);
        EXPECT_EQ(users_now(), changed_users(users));
}

// The record a first lookup made, changed for the first time.
TEST_F(CommitTest, AFirstChangeOfANewRecord)
{
        control = config_bytes();
        write_files();
        set_field_text(caller.password, "SECRET");
        const HistoryLookup made =
            create_history(control_path(), caller, 217, fixed_now - 86400);
        ASSERT_TRUE(made.made);
        set_field_text(caller.password, "WXYZ");

        const Commit done = commit();
        ASSERT_EQ(done.result, CommitResult::stored);
        const HistoryRecord& history = done.history;
        EXPECT_EQ(field_text(history.password_1), "WXYZ");
        EXPECT_EQ(field_text(history.password_2), "SECRET");
        EXPECT_EQ(field_text(history.password_3), "SECRET");
        EXPECT_EQ(history.set_on_1, fixed_now);
        EXPECT_EQ(history.last_change, fixed_now);
        EXPECT_EQ(history.set_on_2, fixed_now - 86400);
        EXPECT_EQ(history.set_on_3, fixed_now - 86400);
        EXPECT_EQ(control_now(),
                  config_bytes() + as_string(encode_history(history)));
}

TEST_F(CommitTest, ACallerGoneFromUserCtlIsNoUser)
{
        users =
            user_bytes("ALICE", "APASS1", 1) + user_bytes("ZED", "ZPASS1", 3);
        write_files();
        EXPECT_EQ(commit().result, CommitResult::no_user);
        expect_unchanged();
}

TEST_F(CommitTest, ACallerWithoutHistoryRecordIsNoHistory)
{
        control = config_bytes() + history_bytes("JOHN SMITHERS", 1) +
                  history_bytes("JOHN SMITH", 2).substr(0, 109);
        write_files();
        EXPECT_EQ(commit().result, CommitResult::no_history);
        expect_unchanged();
}

TEST_F(CommitTest, AFileThatCannotBeOpenedFailsAsThatFile)
{
        const struct
        {
                const char* label;
                const char* file;
                bool as_directory; // else removed
                CommitResult result;
        } cases[] = {
            {"USER.CTL missing",         "USER.CTL",            false,
             CommitResult::user_file_failed   },
            {"control file missing",     "VORNEKA/ROTAKEY.CTL", false,
             CommitResult::control_file_failed},
            {"control file a directory", "VORNEKA/ROTAKEY.CTL", true,
             CommitResult::control_file_failed},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                write_files();
                std::filesystem::remove(tree.path(c.file));
                platform::forget_directory_listings();
                if (c.as_directory)
                        tree.make_dir(c.file);
                EXPECT_EQ(commit().result, c.result);
                EXPECT_FALSE(
                    std::filesystem::is_regular_file(tree.path(c.file)));
                if (std::string(c.file) == "USER.CTL")
                        EXPECT_EQ(control_now(), control);
                else
                        EXPECT_EQ(users_now(), users);
                std::filesystem::remove_all(tree.path(c.file));
        }
}

// Each call of the change on each file, failed or cut short at its turn:
// the calls on the control file come in the order open, lock, the search's
// read, then for each of its two writes (the record marked due, the new
// record) the read of the bytes it overwrites, the write and the flush;
// USER.CTL's likewise with one write, the password.
TEST_F(CommitTest, AFailedCallLeavesBothFilesAsTheyWere)
{
        using Call                         = FakeFileIo::Call;
        constexpr const char* control_name = "ROTAKEY.CTL";
        constexpr const char* users_name   = "USER.CTL";
        const auto control_failed          = CommitResult::control_file_failed;
        const auto user_failed             = CommitResult::user_file_failed;
        // clang-format off
        const struct
        {
                const char* label;
                const char* file;
                Call call;
                int nth;
                int cut_to; // -1: the call fails; else it transfers this
                            // much, and the next one fails when not 0
                CommitResult result;
        } cases[] = {
            {"control file not opened",      control_name, Call::open,   1, -1,  control_failed},
            {"control file lock not had",    control_name, Call::lock,   1, -1,  control_failed},
            {"history search read fails",    control_name, Call::pread,  1, -1,  control_failed},
            {"mark not written",             control_name, Call::pwrite, 1, -1,  control_failed},
            {"mark puts nothing",            control_name, Call::pwrite, 1, 0,   control_failed},
            {"mark written part-way",        control_name, Call::pwrite, 1, 108, control_failed},
            {"mark not flushed",             control_name, Call::sync,   1, -1,  control_failed},
            {"USER.CTL not opened",          users_name,   Call::open,   1, -1,  user_failed},
            {"USER.CTL lock not had",        users_name,   Call::lock,   1, -1,  user_failed},
            {"user search read fails",       users_name,   Call::pread,  1, -1,  user_failed},
            {"password not written",         users_name,   Call::pwrite, 1, -1,  user_failed},
            {"password puts nothing",        users_name,   Call::pwrite, 1, 0,   user_failed},
            {"password written part-way",    users_name,   Call::pwrite, 1, 3,   user_failed},
            {"password not flushed",         users_name,   Call::sync,   1, -1,  user_failed},
            {"new history not written",      control_name, Call::pwrite, 2, -1,  control_failed},
            {"new history puts nothing",     control_name, Call::pwrite, 2, 0,   control_failed},
            {"new history written part-way", control_name, Call::pwrite, 2, 50,  control_failed},
            {"new history not flushed",      control_name, Call::sync,   2, -1,  control_failed},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                write_files();
                FakeFileIo io;
                io.only_file(c.file);
                if (c.cut_to < 0) {
                        io.fail(c.call, c.nth);
                } else if (c.cut_to == 0) {
                        io.cut(c.call, c.nth, 0);
                } else {
                        io.cut(c.call, c.nth,
                               static_cast<std::size_t>(c.cut_to));
                        io.fail(c.call, c.nth + 1);
                }
                EXPECT_EQ(commit().result, c.result);
                expect_unchanged();
        }
}

// Every call that the change makes on either file, failed at its turn:
// the change is then whole in both files, or absent from both and named
// after the file that failed.
TEST_F(CommitTest, EveryFailedCallLeavesTheChangeWholeOrAbsent)
{
        constexpr auto& every_call = FakeFileIo::every_call;
        const struct
        {
                const char* file;
                CommitResult failure;
        } files[] = {
            {"ROTAKEY.CTL", CommitResult::control_file_failed},
            {"USER.CTL",    CommitResult::user_file_failed   },
        };
        for (const auto& f : files) {
                std::array<int, std::size(every_call)> made{};
                {
                        write_files();
                        FakeFileIo counter;
                        counter.only_file(f.file);
                        ASSERT_EQ(commit().result, CommitResult::stored);
                        for (std::size_t k = 0; k < made.size(); ++k)
                                made[k] = counter.calls(every_call[k]);
                }
                for (std::size_t k = 0; k < made.size(); ++k) {
                        for (int nth = 1; nth <= made[k]; ++nth) {
                                SCOPED_TRACE(std::string(f.file) + " call " +
                                             std::to_string(k) + " #" +
                                             std::to_string(nth));
                                write_files();
                                FakeFileIo io;
                                io.only_file(f.file);
                                io.fail(every_call[k], nth);
                                const CommitResult result = commit().result;
                                if (result == CommitResult::stored) {
                                        EXPECT_EQ(users_now(),
                                                  changed_users(users));
                                        EXPECT_EQ(control_now(),
                                                  changed_control());
                                } else {
                                        EXPECT_EQ(result, f.failure);
                                        expect_unchanged();
                                }
                        }
                }
        }
}

// Should the history's put-back fail as well, the caller's record is left
// marked due, its last change 0 and nothing else of the file changed: the
// old password still works, and the caller is asked again at the next call.
TEST_F(CommitTest, AFailedPutBackLeavesTheHistoryMarkedDue)
{
        FakeFileIo io;
        io.only_file("ROTAKEY.CTL");
        io.fail(FakeFileIo::Call::pwrite, 2, FakeFileIo::always);
        const Commit done = commit();
        EXPECT_EQ(done.result, CommitResult::control_file_failed);
        EXPECT_EQ(done.left, Left::old_password_due);
        EXPECT_EQ(users_now(), users);
        const std::string john = history_bytes("JOHN SMITH", 2);
        EXPECT_EQ(control_now(),
                  front + john.substr(0, history_record::last_change) +
                      std::string(4, '\0') + back);
}

// Two runs of the caller chose the same password at once: the second one
// finds it stored by the first, and the history holds it once, the two
// passwords before it kept.
TEST_F(CommitTest, TheSamePasswordStoredTwiceIsRememberedOnce)
{
        ASSERT_EQ(commit().result, CommitResult::stored);
        const Commit again = commit_password_change(control_path(), user_path(),
                                                    caller, fixed_now + 5);
        ASSERT_EQ(again.result, CommitResult::stored);
        const HistoryRecord& history = again.history;
        EXPECT_EQ(field_text(history.password_1), "ABCD");
        EXPECT_EQ(field_text(history.password_2), "PW1");
        EXPECT_EQ(field_text(history.password_3), "PW2");
        EXPECT_EQ(history.set_on_1, fixed_now + 5);
        EXPECT_EQ(history.set_on_2, 2003);
        EXPECT_EQ(history.set_on_3, 2002);
        EXPECT_EQ(control_now(),
                  front + as_string(encode_history(history)) + back);
        EXPECT_EQ(users_now(), changed_users(users));
}

using Call   = FakeFileIo::Call;
using Counts = std::array<int, FakeFileIo::call_kinds>;

// A failed call: its kind and its number among the calls of that kind on
// both files, counted from the start of the commit.
struct FailedCall
{
        Call call;
        int nth;
        int error = EIO;
        int times = 1;
};

// The commit with the calls given failing, and a power loss at the flush
// `power_goes_at` (FakeFileIo::never: none), the disk having kept what the
// failed flushes that `failed_flushes_kept` picks were given; `made` gets
// the calls it made of each kind. The fake keeps the flushes itself either way,
// so that a sweep of many commits asks the disk for none.
Commit commit_with(const CommitTest& test,
                   const std::vector<FailedCall>& failures, Counts& made,
                   int power_goes_at            = FakeFileIo::never,
                   unsigned failed_flushes_kept = 0);

// The second failure of each row comes in the way back from the first;
// the calls on both files are counted together: the flushes go to the
// control file (1), USER.CTL (2), the control file (3), then the way back's
// history (4), password (5) and history (6); the writes likewise.
TEST_F(CommitTest, AFailedPutBackEndsInADocumentedState)
{
        const auto control_failed = CommitResult::control_file_failed;
        const auto user_failed    = CommitResult::user_file_failed;
        // clang-format off
        const struct
        {
                const char* label;
                std::vector<FailedCall> failures;
                CommitResult result;
                Left left;
                char state;
        } cases[] = {
            {"new history not flushed, not marked due again",
             {{Call::sync, 3}, {Call::pwrite, 4}},
             control_failed, Left::new_password, 'D'},
            {"new history not flushed, mark not flushed again",
             {{Call::sync, 3}, {Call::sync, 4}},
             control_failed, Left::new_password, 'C'},
            {"every flush from the third on fails",
             {{Call::sync, 3, EIO, FakeFileIo::always}},
             control_failed, Left::new_password, 'C'},
            {"new history not flushed, old password not put back",
             {{Call::sync, 3}, {Call::pwrite, 5}},
             control_failed, Left::new_password, 'C'},
            {"new history not flushed, old password not flushed",
             {{Call::sync, 3}, {Call::sync, 5}},
             control_failed, Left::old_password_due, 'B'},
            {"new history not flushed, found record not put back",
             {{Call::sync, 3}, {Call::pwrite, 6}},
             control_failed, Left::old_password_due, 'B'},
            {"new history on a full disk, old password not put back",
             {{Call::pwrite, 3, ENOSPC}, {Call::pwrite, 4}},
             control_failed, Left::new_password, 'C'},
            {"password not flushed, old password not put back",
             {{Call::sync, 2}, {Call::pwrite, 3}},
             user_failed, Left::new_password, 'C'},
            {"password not flushed, found record not put back",
             {{Call::sync, 2}, {Call::pwrite, 4}},
             user_failed, Left::old_password_due, 'B'},
            {"password not written, found record not put back",
             {{Call::pwrite, 2, ENOSPC}, {Call::pwrite, 3}},
             user_failed, Left::old_password_due, 'B'},
            {"mark not flushed, found record not put back",
             {{Call::sync, 1}, {Call::pwrite, 2}},
             control_failed, Left::old_password_due, 'B'},
            {"mark not flushed, found record not flushed",
             {{Call::sync, 1}, {Call::sync, 2}},
             control_failed, Left::old_password, 'A'},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                Counts made{};
                const Commit done = commit_with(*this, c.failures, made);
                EXPECT_EQ(done.result, c.result);
                EXPECT_EQ(done.left, c.left);
                EXPECT_EQ(state_now(), c.state);
        }
}

// Every pair of calls failing, of every kind the file layer has: the first
// among the calls of a commit that succeeds, the second among those of
// the commit that the first failure makes. The outcome always tells the
// state the files are in, and that state is one of the four; so is the
// state that the disk keeps when the power goes at any flush of it.
TEST_F(CommitTest, EveryPairOfFailedCallsEndsInTheStateTold)
{
        Counts clean{};
        ASSERT_EQ(commit_with(*this, {}, clean).result, CommitResult::stored);
        std::set<Left> ends;
        const auto check = [&](const std::vector<FailedCall>& failures,
                               Counts& made) {
                const Commit done = commit_with(*this, failures, made);
                const char state  = state_now();
                EXPECT_NE(states_told(done).find(state), std::string::npos)
                    << "state " << state;
                if (done.result != CommitResult::stored)
                        ends.insert(done.left);
                const int flushes = made[static_cast<std::size_t>(Call::sync)];
                for (int at = 1; at <= flushes; ++at) {
                        // Each mix of the failed flushes, kept and lost.
                        const auto failed_flushes = std::count_if(
                            failures.begin(), failures.end(),
                            [](const FailedCall& failure) {
                                    return failure.call == Call::sync;
                            });
                        for (unsigned kept_anyway = 0;
                             kept_anyway < 1U << failed_flushes;
                             ++kept_anyway) {
                                Counts unused{};
                                commit_with(*this, failures, unused, at,
                                            kept_anyway);
                                const char kept = state_now();
                                EXPECT_NE(std::string("ABCD").find(kept),
                                          std::string::npos)
                                    << "state " << kept
                                    << ", power lost at flush " << at
                                    << ", failed flushes kept " << kept_anyway;
                        }
                }
        };
        for (std::size_t first = 0; first < clean.size(); ++first) {
                for (int n = 1; n <= clean[first]; ++n) {
                        const FailedCall one{static_cast<Call>(first), n};
                        SCOPED_TRACE("first: kind " + std::to_string(first) +
                                     " #" + std::to_string(n));
                        Counts after_one{};
                        check({one}, after_one);
                        for (std::size_t second = 0; second < clean.size();
                             ++second) {
                                for (int m = 1; m <= after_one[second]; ++m) {
                                        if (second == first && m == n)
                                                continue;
                                        SCOPED_TRACE("second: kind " +
                                                     std::to_string(second) +
                                                     " #" + std::to_string(m));
                                        Counts unused{};
                                        check(
                                            {
                                                one,
                                                {static_cast<Call>(second), m}
                                        },
                                            unused);
                                }
                        }
                }
        }
        EXPECT_EQ(ends,
                  (std::set<Left>{Left::old_password, Left::old_password_due,
                                  Left::new_password}));
}

// The power goes at each flush of the commit, alone and after each call
// that fails: what the disk kept is one of the four states.
TEST_F(CommitTest, APowerLossAtEveryFlushLeavesOneOfTheStates)
{
        Counts clean{};
        ASSERT_EQ(commit_with(*this, {}, clean).result, CommitResult::stored);
        std::vector<std::vector<FailedCall>> runs = {{}};
        for (std::size_t kind = 0; kind < clean.size(); ++kind)
                for (int n = 1; n <= clean[kind]; ++n)
                        runs.push_back({
                            {static_cast<Call>(kind), n}
                        });
        std::set<char> kept;
        for (const auto& failures : runs) {
                Counts made{};
                commit_with(*this, failures, made);
                const int flushes =
                    made[static_cast<std::size_t>(Call::sync)] +
                    made[static_cast<std::size_t>(Call::sync_directory)];
                for (int at = 1; at <= flushes; ++at) {
                        SCOPED_TRACE(
                            (failures.empty()
                                 ? std::string("no failure")
                                 : "kind " +
                                       std::to_string(
                                           static_cast<int>(failures[0].call)) +
                                       " #" + std::to_string(failures[0].nth)) +
                            ", power lost at flush " + std::to_string(at));
                        Counts unused{};
                        commit_with(*this, failures, unused, at);
                        const char state = state_now();
                        EXPECT_NE(std::string("ABCD").find(state),
                                  std::string::npos)
                            << "state " << state;
                        kept.insert(state);
                }
        }
        EXPECT_EQ(kept, (std::set<char>{'A', 'B', 'C'}));
}

Commit commit_with(const CommitTest& test,
                   const std::vector<FailedCall>& failures, Counts& made,
                   int power_goes_at, unsigned failed_flushes_kept)
{
        test.write_files();
        FakeFileIo io;
        io.lose_power_at(power_goes_at, failed_flushes_kept);
        for (const FailedCall& failure : failures)
                io.fail(failure.call, failure.nth, failure.times,
                        failure.error);
        const Commit done = test.commit();
        for (std::size_t kind = 0; kind < made.size(); ++kind)
                made[kind] = io.calls(static_cast<Call>(kind));
        EXPECT_EQ(io.power_lost(), power_goes_at != FakeFileIo::never);
        return done;
}

} // namespace
