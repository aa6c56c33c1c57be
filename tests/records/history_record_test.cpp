#include "records/history_record.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_file_io.h"
#include "record_fixture.h"
#include "records/user_record.h"

#include <climits>

namespace {

using ageing_test::exit_code_of;
using fakes::FakeFileIo;
using platform::field_text;
using platform::set_field_text;

std::string as_string(const HistoryBytes& bytes)
{
        return std::string(bytes.begin(), bytes.end());
}

// The configuration record: format 100, then distinct bytes.
std::string config_bytes()
{
        std::string bytes(config_record::size, '\0');
        for (std::size_t i = 2; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(i + 3);
        bytes[0] = 100;
        return bytes;
}

// A history record over distinct bytes, so that old bytes stay behind the
// texts' zero bytes as on a disk.
HistoryRecord history_of(const std::string& name, const std::string& password,
                         std::int32_t time, int seed)
{
        HistoryBytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] =
                    static_cast<std::uint8_t>((seed * 41 + i * 7) % 253 + 1);
        HistoryRecord r = decode_history(bytes);
        set_field_text(r.name, name);
        set_field_text(r.password_1, password + "1");
        set_field_text(r.password_2, password + "2");
        set_field_text(r.password_3, password + "3");
        r.set_on_1    = time + 3;
        r.set_on_2    = time + 2;
        r.set_on_3    = time + 1;
        r.last_change = time + 3;
        return r;
}

std::string history_bytes(const std::string& name, int seed)
{
        return as_string(
            encode_history(history_of(name, "PW", 1000 * seed, seed)));
}

TEST(HistoryRecordBytes, FieldsLieAtTheirOffsets)
{
        HistoryBytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(i + 1);
        const HistoryRecord r = decode_history(bytes);
        EXPECT_EQ(r.name.front(), 1);
        EXPECT_EQ(r.name.back(), 31);
        EXPECT_EQ(r.password_1.front(), 32);
        EXPECT_EQ(r.password_1.back(), 52);
        EXPECT_EQ(r.set_on_1, 0x38373635);
        EXPECT_EQ(r.password_2.front(), 57);
        EXPECT_EQ(r.password_2.back(), 77);
        EXPECT_EQ(r.set_on_2, 0x51504F4E); // bytes 77 to 80
        EXPECT_EQ(r.password_3.front(), 82);
        EXPECT_EQ(r.password_3.back(), 102);
        EXPECT_EQ(r.set_on_3, 0x6A696867);
        EXPECT_EQ(r.last_change, 0x6E6D6C6B);
        EXPECT_EQ(encode_history(r), bytes);
}

TEST(HistoryRecordBytes, TimesAreSigned)
{
        HistoryRecord r;
        r.set_on_2        = -2;
        r.last_change     = INT32_MIN;
        HistoryBytes b    = encode_history(r);
        const auto at_77  = std::string(b.begin() + 77, b.begin() + 81);
        const auto at_106 = std::string(b.begin() + 106, b.end());
        EXPECT_EQ(at_77, "\xFE\xFF\xFF\xFF");
        EXPECT_EQ(at_106, std::string("\0\0\0\x80", 4));
        EXPECT_EQ(decode_history(b).set_on_2, -2);
        EXPECT_EQ(decode_history(b).last_change, INT32_MIN);
}

TEST(HistoryRecordBytes, ClockValuesWrapToThirtyTwoBits)
{
        EXPECT_EQ(to_record_time(741'484'800), 741'484'800);
        EXPECT_EQ(to_record_time(std::int64_t{1} << 31), INT32_MIN);
        EXPECT_EQ(to_record_time((std::int64_t{1} << 32) + 5), 5);
}

TEST(HistoryRecordChange, SlotsMoveDownWithTheirTimes)
{
        HistoryRecord before = history_of("JOHN SMITH", "OLD", 100, 1);
        set_field_text(before.password_2, "OLDLONGER2");
        HistoryRecord after = before;
        record_password_change(after, "NEW", 5000);

        HistoryRecord expected = before;
        // Each copy puts the text and its zero byte; the rest of the field
        // keeps the bytes it had.
        std::copy_n("NEW", 4, expected.password_1.begin());
        std::copy_n("OLD1", 5, expected.password_2.begin());
        std::copy_n("OLDLONGER2", 11, expected.password_3.begin());
        expected.set_on_1    = 5000;
        expected.set_on_2    = before.set_on_1;
        expected.set_on_3    = before.set_on_2;
        expected.last_change = 5000;
        EXPECT_EQ(encode_history(after), encode_history(expected));
}

class HistoryFileTest : public ageing_test::RecordTest
{
protected:
        void SetUp() override
        {
                RecordTest::SetUp();
                UserBytes bytes{};
                for (std::size_t i = 0; i < bytes.size(); ++i)
                        bytes[i] = static_cast<std::uint8_t>(0xA0 + i % 16);
                user = decode_user(bytes);
                set_field_text(user.name, "JOHN SMITH");
                set_field_text(user.password, "ABCD"); // old bytes follow
        }

        void write_control(const std::string& bytes) const
        {
                tree.write("VORNEKA/ROTAKEY.CTL", bytes, 0600);
        }
        std::string control() const { return tree.read("VORNEKA/ROTAKEY.CTL"); }
        static std::string path() { return dos_path("VORNEKA\\ROTAKEY.CTL"); }

        UserRecord user;
};

// The bytes of a record just made for JOHN SMITH with password ABCD.
std::string new_record_bytes(std::int32_t time)
{
        const std::string slot = std::string("ABCD") + std::string(17, '\0');
        const auto bits        = static_cast<std::uint32_t>(time);
        std::string time_bytes;
        for (int i = 0; i < 4; ++i)
                time_bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
        return "JOHN SMITH" + std::string(21, '\0') + slot + time_bytes + slot +
               time_bytes + slot + time_bytes + std::string(4, '\0');
}

TEST_F(HistoryFileTest, MakesTheFirstRecordBehindTheConfiguration)
{
        write_control(config_bytes());
        const fakes::FakeClock clock{1'798'000'000};
        HistoryRecord history;
        const HistoryPlace place = find_or_create_history(user, history);
        ASSERT_TRUE(place.made);
        EXPECT_EQ(place.offset, 217);

        const std::int32_t made = history.set_on_1;
        EXPECT_EQ(made, 1'798'000'000);
        EXPECT_EQ(history.set_on_2, made);
        EXPECT_EQ(history.set_on_3, made);
        EXPECT_EQ(history.last_change, made);
        // On disk the record at 217 to 326 says that no change was made yet.
        EXPECT_EQ(control(), config_bytes() + new_record_bytes(made));
        EXPECT_TRUE(log_events().empty());

        HistoryRecord again;
        const HistoryPlace found = find_or_create_history(user, again);
        EXPECT_FALSE(found.made);
        EXPECT_EQ(found.offset, 217);
        EXPECT_EQ(as_string(encode_history(again)), new_record_bytes(made));
        EXPECT_EQ(control(), config_bytes() + new_record_bytes(made));
}

TEST_F(HistoryFileTest, FindsTheRecordOfTheWholeName)
{
        const std::string file =
            config_bytes() + history_bytes("JOHN SMITHERS", 1) +
            history_bytes("john smith", 2) + history_bytes("JOHN SMITH", 3);
        write_control(file);
        HistoryRecord history;
        const HistoryPlace place = find_or_create_history(user, history);
        EXPECT_FALSE(place.made);
        EXPECT_EQ(as_string(encode_history(history)),
                  history_bytes("john smith", 2));
        EXPECT_EQ(place.offset, 217 + 110);
        EXPECT_EQ(control(), file);
}

TEST_F(HistoryFileTest, AShortPieceAtTheEndIsOverwrittenByANewRecord)
{
        const std::string whole = config_bytes() + history_bytes("ALICE", 1);
        write_control(whole + history_bytes("JOHN SMITH", 2).substr(0, 60));
        HistoryRecord history;
        const HistoryPlace place = find_or_create_history(user, history);
        ASSERT_TRUE(place.made);
        EXPECT_EQ(control(), whole + new_record_bytes(history.set_on_1));
        EXPECT_EQ(place.offset, 217 + 110);
}

TEST_F(HistoryFileTest, AChangeIsWrittenOverTheCallersRecordOnly)
{
        const std::string front = config_bytes() + history_bytes("ALICE", 1);
        const std::string back  = history_bytes("ZED", 3) +
                                 history_bytes("JOHN SMITH", 4); // a later twin
        write_control(front + history_bytes("JOHN SMITH", 2) + back);
        HistoryRecord history;
        const HistoryPlace place = find_or_create_history(user, history);
        ASSERT_FALSE(place.made);
        ASSERT_EQ(place.offset, 217 + 110);
        record_password_change(history, "EFGH", 90000);
        write_history_record(user, history);
        EXPECT_EQ(control(), front + as_string(encode_history(history)) + back);
        EXPECT_EQ(field_text(history.password_1), "EFGH");
        EXPECT_EQ(field_text(history.password_2), "PW1");
}

// A change is first marked in the history: whatever ends the run before
// the rest is written leaves the caller asked again at the next call.
TEST_F(HistoryFileTest, MarkingDueZeroesTheCallersLastChangeOnly)
{
        const std::string front = config_bytes() + history_bytes("ALICE", 1);
        const std::string back  = history_bytes("ZED", 3);
        const std::string john  = history_bytes("JOHN SMITH", 2);
        write_control(front + john + back);
        const HistoryRecord former = mark_history_due(user);
        EXPECT_EQ(as_string(encode_history(former)), john);
        EXPECT_EQ(control(), front +
                                 john.substr(0, history_record::last_change) +
                                 std::string(4, '\0') + back);
}

TEST_F(HistoryFileTest, ANewRecordChangedOnce)
{
        write_control(config_bytes());
        HistoryRecord history;
        ASSERT_TRUE(find_or_create_history(user, history).made);
        const std::int32_t made = history.set_on_1;
        record_password_change(history, "WXYZ", made + 86400);
        write_history_record(user, history);

        EXPECT_EQ(field_text(history.password_1), "WXYZ");
        EXPECT_EQ(field_text(history.password_2), "ABCD");
        EXPECT_EQ(field_text(history.password_3), "ABCD");
        EXPECT_EQ(history.set_on_1, made + 86400);
        EXPECT_EQ(history.last_change, made + 86400);
        EXPECT_EQ(history.set_on_2, made);
        EXPECT_EQ(history.set_on_3, made);
        EXPECT_EQ(control(),
                  config_bytes() + as_string(encode_history(history)));
}

TEST_F(HistoryFileTest, AMissingRecordStopsTheWrite)
{
        const std::string file = config_bytes() +
                                 history_bytes("JOHN SMITHERS", 1) +
                                 history_bytes("JOHN SMITH", 2).substr(0, 109);
        write_control(file);
        const HistoryRecord history = history_of("JOHN SMITH", "PW", 0, 3);
        EXPECT_EQ(exit_code_of([&] { write_history_record(user, history); }),
                  6);
        EXPECT_EQ(control(), file);
        expect_locate_trace("JOHN SMITH", path());
        EXPECT_EQ(notice_lines(),
                  (std::vector<std::string>{
                      "Unable To Locate ROTAKEY.CTL Entry For", "JOHN SMITH"}));
}

TEST_F(HistoryFileTest, AControlFileWithoutItsConfigurationIsNotExtended)
{
        const std::string file = config_bytes().substr(0, 100);
        write_control(file);
        HistoryRecord history;
        EXPECT_EQ(exit_code_of([&] { find_or_create_history(user, history); }),
                  2);
        EXPECT_EQ(control(), file);
        EXPECT_EQ(log_events(),
                  std::vector<std::string>{"*ERROR* Unable To Open " + path()});
}

TEST_F(HistoryFileTest, AControlFileThatCannotBeOpenedStopsTheRun)
{
        tree.make_dir("VORNEKA/ROTAKEY.CTL"); // a directory opens as no file
        HistoryRecord history = history_of("JOHN SMITH", "PW", 0, 3);
        EXPECT_EQ(exit_code_of([&] { find_or_create_history(user, history); }),
                  2);
        EXPECT_EQ(exit_code_of([&] { write_history_record(user, history); }),
                  2);
        const std::string line = "*ERROR* Unable To Open " + path();
        EXPECT_EQ(log_events(), (std::vector<std::string>{line, line}));
        const std::string trace =
            fatal_report(" Unable To Open " + path() + "\n\n");
        EXPECT_EQ(report(), trace + trace);
        EXPECT_EQ(notice_lines(),
                  (std::vector<std::string>{"Unable To Open", path()}));
}

TEST_F(HistoryFileTest, AFailedTransferStopsTheRunAsAnOpenFailure)
{
        const std::string with_caller = config_bytes() +
                                        history_bytes("ALICE", 1) +
                                        history_bytes("JOHN SMITH", 2);
        const std::string without = config_bytes() + history_bytes("ALICE", 1);
        const struct
        {
                const char* label;
                bool write_back; // else find_or_create_history
                std::string file;
                FakeFileIo::Call call;
                bool cut; // else the call fails
        } cases[] = {
            {"search read fails",            false, with_caller, FakeFileIo::Call::pread,
             false                                                                              },
            {"new record not written",       false, without,     FakeFileIo::Call::pwrite,
             false                                                                              },
            {"new record written short",     false, without,
             FakeFileIo::Call::pwrite,                                                     true },
            {"write-back search read fails", true,  with_caller,
             FakeFileIo::Call::pread,                                                      false},
            {"write-back fails",             true,  with_caller, FakeFileIo::Call::pwrite,
             false                                                                              },
            {"write-back short",             true,  with_caller, FakeFileIo::Call::pwrite,
             true                                                                               },
            {"search lock not had",          false, without,     FakeFileIo::Call::lock,
             false                                                                              },
            {"write-back lock not had",      true,  with_caller,
             FakeFileIo::Call::lock,                                                       false},
        };
        std::string trace;
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                write_control(c.file);
                FakeFileIo io;
                io.only_file("ROTAKEY.CTL");
                if (c.cut)
                        io.cut(c.call, 1, 0, FakeFileIo::always);
                else
                        io.fail(c.call, 1);
                HistoryRecord history = history_of("JOHN SMITH", "NEW", 0, 5);
                EXPECT_EQ(exit_code_of([&] {
                                  if (c.write_back)
                                          write_history_record(user, history);
                                  else
                                          find_or_create_history(user, history);
                          }),
                          2);
                EXPECT_EQ(control(), c.file);
                EXPECT_EQ(log_events().back(),
                          "*ERROR* Unable To Open " + path());
                trace += fatal_report(" Unable To Open " + path() + "\n\n");
                EXPECT_EQ(report(), trace);
        }
}

// Without the logs, so that VORNEKA can be missing. A control file that
// vanished after start-up is not made again, empty: its settings and every
// other user's history would be lost, and the run would end with exit code
// 6 after the caller typed a new password twice.
TEST(HistoryDirectory, AControlFileThatIsGoneIsNotMadeAgain)
{
        fakes::FakeConsole console;
        fakes::HostTree tree;
        UserRecord user;
        set_field_text(user.name, "JOHN SMITH");
        HistoryRecord history;
        EXPECT_EQ(exit_code_of([&] { find_or_create_history(user, history); }),
                  2);
        EXPECT_EQ(exit_code_of([&] { write_history_record(user, history); }),
                  2);
        EXPECT_EQ(exit_code_of([&] { mark_history_due(user); }), 2);
        EXPECT_FALSE(tree.exists("VORNEKA"));
}

} // namespace
