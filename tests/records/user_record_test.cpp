#include "records/user_record.h"

#include "fakes/fake_file_io.h"
#include "record_fixture.h"
#include "records/name_match.h"

namespace {

using ageing_test::exit_code_of;
using fakes::FakeFileIo;
using platform::field_text;

// A record of distinct bytes, with the name's and the password's text and
// their zero bytes laid over the pattern, as the host leaves old bytes
// behind the terminators.
std::string user_bytes(const std::string& name, const std::string& password,
                       int seed)
{
        std::string bytes(user_record::size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] =
                    static_cast<char>((seed * 37 + i * 11 + 1) % 251 + 1);
        bytes.replace(user_record::name, name.size() + 1, name.c_str(),
                      name.size() + 1);
        bytes.replace(user_record::password, password.size() + 1,
                      password.c_str(), password.size() + 1);
        return bytes;
}

TEST(UserRecordBytes, FieldsLieAtTheirOffsets)
{
        UserBytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(i + 1);
        const UserRecord r = decode_user(bytes);
        EXPECT_EQ(r.head, 1);
        EXPECT_EQ(r.name.front(), 2);
        EXPECT_EQ(r.name.back(), 32);
        EXPECT_EQ(r.first_call_date.front(), 33);
        EXPECT_EQ(r.first_call_date.back(), 71);
        EXPECT_EQ(r.h_text.front(), 72);
        EXPECT_EQ(r.h_text.back(), 113);
        EXPECT_EQ(r.password.front(), 114);
        EXPECT_EQ(static_cast<std::uint8_t>(r.password.back()), 134);
        EXPECT_EQ(static_cast<std::uint8_t>(r.access_level), 135);
        EXPECT_EQ(r.tail.front(), 136);
        EXPECT_EQ(r.tail.back(), 176);
        EXPECT_EQ(encode_user(r), bytes);
}

TEST(NameMatch, WholeNameLettersWithoutCase)
{
        const struct
        {
                const char* stored;
                const char* searched;
                bool match;
        } cases[] = {
            {"JOHN SMITH",    "JOHN SMITH",    true },
            {"john smith",    "JOHN SMITH",    true },
            {"John Smith",    "jOHN sMITH",    true },
            {"JOHN SMITHERS", "JOHN SMITH",    false},
            {"JOHN SMITH",    "JOHN SMITHERS", false},
            {"JOHN  SMITH",   "JOHN SMITH",    false},
            {"JOHN_SMITH",    "JOHN SMITH",    false},
            {"O'BRIEN 2",     "o'brien 2",     true },
            {"[ZED]",         "{zed}",         false}, // [ and { differ by the case bit
            {"\xC4RGER",      "\xE4RGER",      false}, // only A to Z fold
            {"",              "",              true },
            {"",              "JOHN SMITH",    false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.stored) + " / " + c.searched);
                EXPECT_EQ(names_match(c.stored, c.searched), c.match);
                std::string field(c.stored);
                field.resize(31, '\0');
                EXPECT_EQ(field_holds_name(field, c.searched), c.match);
        }
}

TEST(NameMatch, FieldTextEndsAtItsZeroByteOrTheFieldsEnd)
{
        const std::string full(31, 'J');
        EXPECT_TRUE(field_holds_name(full, std::string(31, 'j')));
        EXPECT_FALSE(field_holds_name(full, std::string(30, 'J')));
        EXPECT_FALSE(field_holds_name(full, std::string(32, 'J')));
        const std::string tail =
            std::string("JOHN SMITH\0SMITHERS", 19) + std::string(12, 'X');
        EXPECT_TRUE(field_holds_name(tail, "john smith"));
        EXPECT_FALSE(field_holds_name(tail, "JOHN SMITH SMITHERS"));
        EXPECT_FALSE(field_holds_name(tail, std::string("JOHN SMITH\0", 11)));
}

class UserFileTest : public ageing_test::RecordTest
{
protected:
        std::string user_file() const { return tree.read("USER.CTL"); }
        static std::string path() { return dos_path("USER.CTL"); }
};

TEST_F(UserFileTest, FindsTheFirstWholeMatch)
{
        const std::string full_name(31, 'N'); // fills the field, no zero
        const struct
        {
                const char* label;
                std::vector<std::string> records;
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
                UserRecord record;
                ASSERT_EQ(find_user_record(c.searched, record), c.position);
                if (c.position) {
                        EXPECT_EQ(field_text(record.password), c.password);
                        const UserBytes bytes = encode_user(record);
                        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                                  c.records[static_cast<std::size_t>(
                                      *c.position - 1)]);
                }
        }
}

TEST_F(UserFileTest, NotFoundLeavesTheTraceAndReturns)
{
        tree.write("USER.CTL", user_bytes("JOHN SMITHERS", "PW", 1));
        UserRecord record;
        EXPECT_FALSE(find_user_record("JOHN SMITH", record));
        expect_locate_trace("JOHN SMITH", path());
}

TEST_F(UserFileTest, FindStopsWhenTheFileCannotBeRead)
{
        const struct
        {
                const char* label;
                bool present;
                int failing_read;
        } cases[] = {
            {"missing file",     false, 0},
            {"first read fails", true,  1},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                if (c.present)
                        tree.write("USER.CTL",
                                   user_bytes("JOHN SMITH", "PW", 1));
                FakeFileIo io;
                io.only_file("USER.CTL");
                if (c.failing_read > 0)
                        io.fail(FakeFileIo::Call::pread, c.failing_read);
                UserRecord record;
                EXPECT_EQ(exit_code_of(
                              [&] { find_user_record("JOHN SMITH", record); }),
                          2);
                EXPECT_EQ(log_events().back(),
                          "*ERROR* Unable To Open " + path());
        }
}

// A password field of `text` and zero bytes to its end.
std::string zero_filled(const std::string& text)
{
        return text + std::string(21 - text.size(), '\0');
}

// Three records, the caller's in the middle, its password SECRET.
class PasswordWriteTest : public UserFileTest
{
protected:
        void SetUp() override
        {
                UserFileTest::SetUp();
                original = user_bytes("ALICE", "APASS1", 1) +
                           user_bytes("JOHN SMITH", "SECRET", 2) +
                           user_bytes("ZED", "ZPASS1", 3);
                tree.write("USER.CTL", original);
                ASSERT_EQ(find_user_record("JOHN SMITH", caller), 2);
                platform::set_field_text(caller.password, "ABCD");
        }

        // `image` with the caller's password field as the change leaves it.
        static std::string changed(std::string image, std::size_t record = 1)
        {
                image.replace(record * user_record::size +
                                  user_record::password,
                              21, zero_filled("ABCD"));
                return image;
        }

        std::string original;
        UserRecord caller;
};

// A short password replaces a long one: no tail of the old one is left
// behind the zero byte, and no byte outside the field changes.
TEST_F(PasswordWriteTest, OnlyThePasswordFieldChangesAndItsRestIsZero)
{
        const std::size_t at = user_record::size + user_record::password;
        write_user_record(caller);
        const std::string after = user_file();
        ASSERT_EQ(after.size(), original.size());
        EXPECT_EQ(after.substr(at, 21), zero_filled("ABCD"));
        EXPECT_EQ(after.substr(0, at), original.substr(0, at));
        EXPECT_EQ(after.substr(at + 21), original.substr(at + 21));
}

TEST_F(PasswordWriteTest, ChangesTheHostMadeMeanwhileStay)
{
        std::string moved_caller = original;
        moved_caller.insert(0, user_bytes("NEWCOMER", "NPASS1", 4));
        std::string other_field                                     = original;
        other_field[user_record::size + user_record::access_level]  = 'Z';
        other_field[user_record::size + user_record::h_text]        = 'H';
        other_field[user_record::size + user_record::tail + 3]      = '\x7F';
        std::string other_record                                    = original;
        other_record[2 * user_record::size + user_record::password] = 'Q';
        const struct
        {
                const char* label;
                std::string on_disk;
                std::size_t caller_record;
        } cases[] = {
            {"another field of the caller's record", other_field, 1},
            {"another record", other_record, 1},
            {"a record appended", original + user_bytes("LAST", "L1", 5), 1},
            {"a record put in front", moved_caller, 2},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                tree.write("USER.CTL", c.on_disk);
                write_user_record(caller);
                EXPECT_EQ(user_file(), changed(c.on_disk, c.caller_record));
        }
}

TEST_F(PasswordWriteTest, ACallerGoneFromTheFileStopsTheRun)
{
        const std::string others =
            user_bytes("ALICE", "APASS1", 1) + user_bytes("ZED", "ZPASS1", 3);
        tree.write("USER.CTL", others);
        EXPECT_EQ(exit_code_of([&] { write_user_record(caller); }), 3);
        EXPECT_EQ(user_file(), others);
        expect_locate_trace("JOHN SMITH", path());
        EXPECT_EQ(notice_lines(),
                  (std::vector<std::string>{
                      "Unable To Locate USER.CTL Entry For", "JOHN SMITH"}));
}

TEST_F(PasswordWriteTest, AFailedTransferStopsTheRunAsAnOpenFailure)
{
        const struct
        {
                const char* label;
                FakeFileIo::Call call;
                bool cut; // else the call fails
        } cases[] = {
            {"read fails",         FakeFileIo::Call::pread,  false},
            {"write fails",        FakeFileIo::Call::pwrite, false},
            {"write puts nothing", FakeFileIo::Call::pwrite, true },
            {"lock not had",       FakeFileIo::Call::lock,   false},
        };
        std::string trace;
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                tree.write("USER.CTL", original);
                FakeFileIo io;
                io.only_file("USER.CTL");
                if (c.cut)
                        io.cut(c.call, 1, 0, FakeFileIo::always);
                else
                        io.fail(c.call, 1);
                EXPECT_EQ(exit_code_of([&] { write_user_record(caller); }), 2);
                EXPECT_EQ(user_file(), original);
                EXPECT_EQ(log_events().back(),
                          "*ERROR* Unable To Open " + path());
                trace += fatal_report(" Unable To Open " + path() + "\n\n");
                EXPECT_EQ(report(), trace);
        }
}

TEST_F(PasswordWriteTest, AMissingFileStopsTheRun)
{
        std::remove(tree.path("USER.CTL").c_str());
        EXPECT_EQ(exit_code_of([&] { write_user_record(caller); }), 2);
        EXPECT_FALSE(tree.exists("USER.CTL"));
        EXPECT_EQ(log_events(),
                  std::vector<std::string>{"*ERROR* Unable To Open " + path()});
}

} // namespace
