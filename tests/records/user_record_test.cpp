/*
 * Checks that a user record decodes at fixed offsets and encodes back unchanged, and how the
 * lookup and the scan of USER.CTL read that file. The file tests write it into the host tree, call
 * find_user_record or scan_user_records with its path, and compare the result with what was
 * written. A lookup ends as found, missing or failed; a scan gives the number of bytes behind the
 * last whole record, or no value when the file cannot be read. The fakes are not passed to these
 * calls but act while they are alive, so their place in a block matters.
 */
#include "records/user_record.h"

#include "fakes/fake_file_io.h"
#include "record_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using ageing_test::counting_bytes;
using ageing_test::user_bytes;
using fakes::FakeFileIo;
using platform::field_text;

// The byte at offset n holds n + 1, so each expected value is an offset plus 1: the name runs from
// 2 to 32, which is offsets 1 to 31. The fields follow each other without a gap up to 176, the
// size of the record, so a field of the wrong width shifts those behind it.
TEST(UserRecordBytes, FieldsLieAtTheirOffsets)
{
        const auto bytes   = counting_bytes<UserBytes>();
        const UserRecord r = decode_user(bytes);
        EXPECT_EQ(r.head, 1);
        EXPECT_EQ(r.name.front(), 2);
        EXPECT_EQ(r.name.back(), 32);
        EXPECT_EQ(r.first_call_date.front(), 33);
        EXPECT_EQ(r.first_call_date.back(), 71);
        EXPECT_EQ(r.h_text.front(), 72);
        EXPECT_EQ(r.h_text.back(), 113);
        EXPECT_EQ(r.password.front(), 114);
        // 134 is above 127 and would compare as a negative number where char is signed, hence the
        // cast.
        EXPECT_EQ(static_cast<std::uint8_t>(r.password.back()), 134);
        EXPECT_EQ(static_cast<std::uint8_t>(r.access_level), 135);
        EXPECT_EQ(r.tail.front(), 136);
        EXPECT_EQ(r.tail.back(), 176);
        EXPECT_EQ(encode_user(r), bytes);
}

// Shows the file from two sides: user_file() reads its bytes back through the tree, path() is what
// the code under test gets. Each test has a new tree, so USER.CTL is absent until the test writes
// it.
class UserFileTest : public ageing_test::RecordTest
{
protected:
        std::string user_file() const { return tree.read("USER.CTL"); }
        std::string path() const { return user_file_path(dos_path("")); }
};

// Each case writes its records and then its tail, and looks up `searched`. Positions count from 1.
// No position means the lookup must say missing, not failed, even for an empty file.
TEST_F(UserFileTest, FindsTheFirstWholeMatch)
{
        const std::string full_name(31, 'N'); // fills the field, no zero
        const struct
        {
                const char* label;
                std::vector<std::string> records;
                // Bytes behind the last whole record. The 175 used below are one short of a
                // record, so even a matching name in them must not be found.
                std::string tail;
                std::string searched;
                std::optional<int> position;
                std::string password;
        } cases[] = {
            {"case is ignored",
             {user_bytes("john smith", "PW1", 1)},
             "", "JOHN SMITH",
             1, "PW1"},
            {"a longer name is another",
             {user_bytes("JOHN SMITHERS", "PW1", 1),
              user_bytes("JOHN SMITH", "PW2", 2)},
             "", "JOHN SMITH",
             2, "PW2"},
            {"the first of two",
             {user_bytes("A", "PW1", 1), user_bytes("JOHN SMITH", "PW2", 2),
              user_bytes("JOHN SMITH", "PW3", 3)},
             "", "JOHN SMITH",
             2, "PW2"},
            {"the third record",
             {user_bytes("A", "PW1", 1), user_bytes("B", "PW2", 2),
              user_bytes("JOHN SMITH", "PW3", 3)},
             "", "JOHN SMITH",
             3, "PW3"},
            {"a name that fills its field",
             {user_bytes("A", "PW1", 1), user_bytes(full_name, "PW2", 2)},
             "", full_name,
             2, "PW2"},
            {"a short piece at the end is no record",
             {user_bytes("A", "PW1", 1)},
             user_bytes("JOHN SMITH", "PW2", 2).substr(0, 175),
             "JOHN SMITH", std::nullopt,
             ""},
            {"only a longer name",
             {user_bytes("JOHN SMITHERS", "PW1", 1)},
             "", "JOHN SMITH",
             std::nullopt,
             ""},
            {"an empty file", {}, "", "JOHN SMITH", std::nullopt, ""},
            {"an empty name",
             {user_bytes("A", "PW1", 1)},
             "", " ",
             std::nullopt,
             ""},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                std::string file;
                for (const auto& r : c.records)
                        file += r;
                tree.write("USER.CTL", file + c.tail);
                const UserLookup lookup = find_user_record(path(), c.searched);
                // An ASSERT, because the position and the record are looked at below only after a
                // match. A failure here leaves the whole test, not just this case.
                ASSERT_EQ(lookup.result,
                          c.position ? Lookup::found : Lookup::missing);
                if (c.position) {
                        EXPECT_EQ(lookup.position, *c.position);
                        EXPECT_EQ(field_text(lookup.record.password),
                                  c.password);
                        // Compares all 176 bytes: two records named JOHN SMITH differ in their
                        // seeds, so taking the wrong one shows in the pattern too. The vector
                        // counts from 0, hence position - 1.
                        const UserBytes bytes = encode_user(lookup.record);
                        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                                  c.records[static_cast<std::size_t>(
                                      *c.position - 1)]);
                }
                EXPECT_EQ(user_file(), file + c.tail);
        }
}

// Failed must stay apart from missing, which says that the file was read and holds no such name.
TEST_F(UserFileTest, AFileThatCannotBeReadIsAFailedLookup)
{
        const std::string file = user_bytes("JOHN SMITH", "PW", 1);
        const struct
        {
                const char* label;
                bool present;
                int failing_read;
        } cases[] = {
            {"missing file",     false, 0}, // first: no file yet
            {"first read fails", true,  1},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                if (c.present)
                        tree.write("USER.CTL", file);
                // Made anew for each case, so that a read set to fail does not carry over to the
                // next one.
                FakeFileIo io;
                io.only_file("USER.CTL");
                if (c.failing_read > 0)
                        io.fail(FakeFileIo::Call::pread, c.failing_read);
                EXPECT_EQ(find_user_record(path(), "JOHN SMITH").result,
                          Lookup::failed);
                EXPECT_EQ(user_file(), c.present ? file : "");
        }
}

// ALICE stands in the file twice and must be visited twice, as the scan does not drop duplicates.
// The passwords tell the two visits apart, and the list of names also checks their order.
TEST_F(UserFileTest, ScanVisitsEveryWholeRecordInFileOrder)
{
        const std::string file = user_bytes("ALICE", "A1", 1) +
                                 user_bytes("JOHN SMITH", "J1", 2) +
                                 user_bytes("ALICE", "A2", 3);
        const struct
        {
                const char* label;
                std::string tail;
        } cases[] = {
            {"whole records only", ""},
            {"a short piece behind", user_bytes("ZED", "Z1", 4).substr(0, 100)},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                tree.write("USER.CTL", file + c.tail);
                std::vector<std::string> names;
                const auto stray =
                    scan_user_records(path(), [&](const UserRecord& r) {
                            names.push_back(field_text(r.name) + "/" +
                                            field_text(r.password));
                    });
                ASSERT_TRUE(stray);
                // With the short piece the file has 628 bytes: 3 records of 176 take 528, and 100
                // are left over.
                EXPECT_EQ(*stray, static_cast<std::int64_t>(c.tail.size()));
                EXPECT_EQ(names, (std::vector<std::string>{
                                     "ALICE/A1", "JOHN SMITH/J1", "ALICE/A2"}));
                EXPECT_EQ(user_file(), file + c.tail);
        }
}

// A scan without a value differs from one that worked and left 0 stray bytes, so the tests ask
// whether there is a value before they look at it.
TEST_F(UserFileTest, AScanOfAFileThatCannotBeReadGivesNone)
{
        const auto scan = [&] {
                return scan_user_records(path(), [](const UserRecord&) {});
        };
        EXPECT_FALSE(scan()) << "missing";
        tree.write("USER.CTL", user_bytes("JOHN SMITH", "PW", 1));
        FakeFileIo io;
        io.only_file("USER.CTL");
        io.fail(FakeFileIo::Call::pread, 1);
        EXPECT_FALSE(scan()) << "a read fails";
}

// The host changes USER.CTL while a run reads it: it takes none of our
// locks. The change is made just before the run's `nth` read of the file.
class HostChangesFile : public FakeFileIo
{
public:
        // The change is held as this object's own copy, so one table entry can serve several
        // fakes.
        HostChangesFile(int nth, std::function<void()> change)
            : nth_(nth), change_(std::move(change))
        {
                only_file("USER.CTL");
        }

        ssize_t pread(int fd, void* buffer, std::size_t count,
                      off_t offset) override
        {
                // Counting comes before the compare, so nth 1 means the first read. The change
                // runs before the read is passed on, so this read already meets the new file. The
                // count then moves past nth, so the change runs once.
                if (++reads_ == nth_)
                        change_();
                return FakeFileIo::pread(fd, buffer, count, offset);
        }

private:
        int nth_;
        std::function<void()> change_;
        int reads_ = 0;
};

// Each case runs twice from the same starting file, once as a lookup and once as a scan. The
// change comes just before the second read: records taken by the first read are the old ones, and
// those still ahead must be seen as changed.
TEST_F(UserFileTest, ScanSeesTheHostsChangesMadeWhileItReads)
{
        // Three read buffers of other users, so that the change comes
        // between two reads, ahead of the scan.
        const int others = static_cast<int>(3 * platform::read_buffer_size /
                                            user_record::size);
        std::string file;
        for (int i = 0; i < others; ++i)
                file += user_bytes("OTHER USER", "PW", i);
        const std::string caller = user_bytes("JOHN SMITH", "NEW", 7);
        // The index counts from 0, so the record at position p starts at record_at(p - 1).
        // record_at(10) is 1760, the length of ten whole records.
        const auto record_at     = [](int index) {
                return static_cast<off_t>(index) *
                       static_cast<off_t>(user_record::size);
        };
        const auto cut_to = [&](off_t length) {
                // The length is copied because this function runs after cut_to has returned. A
                // failed ASSERT_EQ leaves only this function; the test itself goes on.
                return [&, length] {
                        ASSERT_EQ(
                            ::truncate(tree.path("USER.CTL").c_str(), length),
                            0);
                };
        };
        const struct
        {
                const char* label;
                std::function<void()> change;
                std::optional<int> position; // of the caller's record
                int visited;                 // records a whole scan visits
                std::int64_t stray;
        } cases[] = {
            {"a record appended is found",
             [&] { tree.write("USER.CTL", file + caller); },                          others + 1,
             others + 1,                                                                                         0},
            {"a record changed ahead is found",
             [&] {
                     // Swaps one record and keeps the file's length: index others - 10 becomes the
                     // caller's, and the old bytes go on from index others - 9. Counted from 1,
                     // the caller is at position others - 9.
                     tree.write("USER.CTL",
                                file.substr(0, static_cast<std::size_t>(
                                                   record_at(others - 10))) +
                                    caller +
                                    file.substr(static_cast<std::size_t>(
                                        record_at(others - 9))));
             },                                                                       others - 9,   others,      0},
            {"a file cut behind the scan ends it",             cut_to(record_at(10)),
             std::nullopt,                                                                          -1,          0},
            {"a file cut within a record ahead ends it there",
             cut_to(record_at(others - 10) + 100),                                    std::nullopt, others - 10,
             100                                                                                                  },
            {"a file cut to nothing ends it",                  cut_to(0),             std::nullopt, -1,          0},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                tree.write("USER.CTL", file);
                {
                        // The inner block ends this fake before the file is written again, and the
                        // scan's fake below starts its own count of reads.
                        HostChangesFile io(2, c.change);
                        const UserLookup lookup =
                            find_user_record(path(), "JOHN SMITH");
                        ASSERT_EQ(lookup.result,
                                  c.position ? Lookup::found : Lookup::missing);
                        if (c.position) {
                                EXPECT_EQ(lookup.position, *c.position);
                                EXPECT_EQ(field_text(lookup.record.password),
                                          "NEW");
                        }
                }
                // The lookup's run has left the file changed. Without this write the scan's first
                // read would already meet the change.
                tree.write("USER.CTL", file);
                HostChangesFile io(2, c.change);
                int visited      = 0;
                const auto stray = scan_user_records(
                    path(), [&](const UserRecord&) { ++visited; });
                ASSERT_TRUE(stray);
                // Cut behind the scan: what was read before the cut is all
                // it visits, however much one read took.
                if (c.visited >= 0)
                        EXPECT_EQ(visited, c.visited);
                else
                        EXPECT_LT(visited, others);
                // The cut 100 bytes into a record leaves those 100 as stray; the cuts at 1760 and
                // at 0 fall on a record's edge and leave none.
                EXPECT_EQ(*stray, c.stray);
        }
}

} // namespace
