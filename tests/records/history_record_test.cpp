/*
 * Checks the caller's password history record at three levels: its 110-byte layout, the rotation
 * of its three password slots, and its lookup and creation in the control file, where records
 * follow a 217-byte configuration. The file tests write a whole image, call find_history or
 * create_history through a DOS path, then compare the image byte for byte. A lookup that finds
 * nothing returns the offset where a new record belongs, and create_history searches on from there
 * before it appends. FakeFileIo makes single file calls fail, and the file must then read as
 * before.
 */
#include "records/history_record.h"

#include "fakes/fake_file_io.h"
#include "record_fixture.h"
#include "records/user_record.h"

#include <climits>

namespace {

using ageing_test::as_string;
using ageing_test::config_bytes;
using ageing_test::counting_bytes;
using ageing_test::history_bytes;
using ageing_test::history_of;
using fakes::FakeFileIo;
using platform::field_text;
using platform::set_field_text;

TEST(HistoryRecordBytes, FieldsLieAtTheirOffsets)
{
        const auto bytes      = counting_bytes<HistoryBytes>();
        const HistoryRecord r = decode_history(bytes);
        EXPECT_EQ(r.name.front(), 1);
        EXPECT_EQ(r.name.back(), 31);
        EXPECT_EQ(r.password_1.front(), 32);
        EXPECT_EQ(r.password_1.back(), 52);
        // The low byte 0x35 is 53, one more than its offset, so the time starts at offset 52,
        // right behind the 21 bytes of password_1.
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
        // Negative values show that the sign survives the trip through bytes: -2 is 0xFFFFFFFE,
        // stored low byte first as FE FF FF FF.
        r.set_on_2        = -2;
        r.last_change     = INT32_MIN;
        HistoryBytes b    = encode_history(r);
        const auto at_77  = std::string(b.begin() + 77, b.begin() + 81);
        const auto at_106 = std::string(b.begin() + 106, b.end());
        EXPECT_EQ(at_77, "\xFE\xFF\xFF\xFF");
        // The length is given because the text starts with zero bytes; without it the expected
        // string would be empty.
        EXPECT_EQ(at_106, std::string("\0\0\0\x80", 4));
        EXPECT_EQ(decode_history(b).set_on_2, -2);
        EXPECT_EQ(decode_history(b).last_change, INT32_MIN);
}

TEST(HistoryRecordBytes, ClockValuesWrapToThirtyTwoBits)
{
        EXPECT_EQ(to_record_time(741'484'800), 741'484'800);
        // Only the low 32 bits are kept: 2^31 is one past the largest signed value and becomes the
        // smallest, and 2^32 + 5 leaves 5.
        EXPECT_EQ(to_record_time(std::int64_t{1} << 31), INT32_MIN);
        EXPECT_EQ(to_record_time((std::int64_t{1} << 32) + 5), 5);
}

TEST(HistoryRecordChange, SlotsMoveDownWithTheirTimes)
{
        // The slots start as OLD1, OLD2 and OLD3, newest first, set at 103, 102 and 101.
        HistoryRecord before = history_of("JOHN SMITH", "OLD", 100, 1);
        // A longer text in the middle slot makes leftovers visible: once OLD1 and its zero byte
        // are copied over OLDLONGER2, the bytes NGER2 still stand behind them. Comparing encoded
        // records below checks these bytes too, which a comparison of field texts would miss.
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

// Another run of the caller stored the same password meanwhile: the copy
// already held leaves its slot, and no remembered password is lost to a
// second copy.
TEST(HistoryRecordChange, APasswordHeldAlreadyIsRememberedOnce)
{
        const HistoryRecord before = history_of("JOHN SMITH", "OLD", 100, 1);
        // Slots in front of the held copy move down, and those behind it stay. For OLD2, OLD1
        // takes the second slot with its time 103, while OLD3 keeps 101. A password not held
        // pushes out OLD3, just as choosing OLD3 itself does. The row old1 shows that the
        // comparison ignores case and that the newly typed spelling is the one stored.
        const struct
        {
                const char* password;
                const char* slots[3];
                std::int32_t times[3];
        } cases[] = {
            {"OLD1", {"OLD1", "OLD2", "OLD3"}, {5000, 102, 101}},
            {"old1", {"old1", "OLD2", "OLD3"}, {5000, 102, 101}},
            {"OLD2", {"OLD2", "OLD1", "OLD3"}, {5000, 103, 101}},
            {"OLD3", {"OLD3", "OLD1", "OLD2"}, {5000, 103, 102}},
            {"NEW",  {"NEW", "OLD1", "OLD2"},  {5000, 103, 102}},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.password);
                HistoryRecord after = before;
                record_password_change(after, c.password, 5000);
                EXPECT_EQ(field_text(after.password_1), c.slots[0]);
                EXPECT_EQ(field_text(after.password_2), c.slots[1]);
                EXPECT_EQ(field_text(after.password_3), c.slots[2]);
                EXPECT_EQ(after.set_on_1, c.times[0]);
                EXPECT_EQ(after.set_on_2, c.times[1]);
                EXPECT_EQ(after.set_on_3, c.times[2]);
                EXPECT_EQ(after.last_change, 5000);
                EXPECT_EQ(field_text(after.name), "JOHN SMITH");
        }
}

// Gives each test a caller and short ways to write, read and search the control file. SetUp writes
// no control file, so each test must put its own image there before it calls find or create.
class HistoryFileTest : public ageing_test::RecordTest
{
protected:
        void SetUp() override
        {
                // The pattern runs from 0xA0 to 0xAF and is never zero, so the bytes behind the
                // short name and password are not blank. A new record that copied the whole fields
                // would carry them along and differ from new_record_bytes, which has zeros there.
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
        // The same file as in control(), but named by the DOS path that the functions under test
        // take.
        std::string path() const { return dos_path("VORNEKA\\ROTAKEY.CTL"); }

        HistoryLookup find() const
        {
                return find_history(path(), "JOHN SMITH");
        }
        // search_from is the offset that a missing lookup gave. The default time is fixed and fits
        // a signed 32-bit field, so the expected bytes do not depend on the clock.
        HistoryLookup create(std::int64_t search_from,
                             std::int64_t now = 1'798'000'000) const
        {
                return create_history(path(), user, search_from, now);
        }

        UserRecord user;
};

// The bytes of a record just made for JOHN SMITH with password ABCD.
std::string new_record_bytes(std::int32_t time)
{
        // A slot is 21 bytes, four of text and 17 zeros.
        const std::string slot = std::string("ABCD") + std::string(17, '\0');
        // Unsigned bits make the shifts below well defined for a negative time too; they give the
        // bytes low one first.
        const auto bits        = static_cast<std::uint32_t>(time);
        std::string time_bytes;
        for (int i = 0; i < 4; ++i)
                time_bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
        // The name takes 10 + 21 = 31 bytes, the three slots with their times 3 * 25 = 75, and the
        // last change 4, together 110. The last change is zero however the slots are dated.
        return "JOHN SMITH" + std::string(21, '\0') + slot + time_bytes + slot +
               time_bytes + slot + time_bytes + std::string(4, '\0');
}

TEST_F(HistoryFileTest, MakesTheFirstRecordBehindTheConfiguration)
{
        write_control(config_bytes());
        const HistoryLookup missing = find();
        ASSERT_EQ(missing.result, Lookup::missing);
        // With no records yet, the place for the first one is the end of the configuration, 217.
        // The lookup itself must not write, as the next check shows.
        EXPECT_EQ(missing.offset, 217);
        EXPECT_EQ(control(), config_bytes());

        const HistoryLookup made = create(missing.offset, 1'798'000'000);
        ASSERT_EQ(made.result, Lookup::found);
        EXPECT_TRUE(made.made);
        EXPECT_EQ(made.offset, 217);
        const HistoryRecord& history = made.record;
        EXPECT_EQ(history.set_on_1, 1'798'000'000);
        EXPECT_EQ(history.set_on_2, 1'798'000'000);
        EXPECT_EQ(history.set_on_3, 1'798'000'000);
        // The record handed back carries the time of its making as last change, although the bytes
        // on disk hold 0 there. The later find reads the disk and so returns the 0.
        EXPECT_EQ(history.last_change, 1'798'000'000);
        // On disk the record at 217 to 326 says that no change was made yet.
        EXPECT_EQ(control(), config_bytes() + new_record_bytes(1'798'000'000));

        const HistoryLookup found = find();
        ASSERT_EQ(found.result, Lookup::found);
        EXPECT_FALSE(found.made);
        EXPECT_EQ(found.offset, 217);
        EXPECT_EQ(as_string(encode_history(found.record)),
                  new_record_bytes(1'798'000'000));
}

// Two runs that both found no record: the second finds the first one's
// behind the place its lookup ended, and appends none.
TEST_F(HistoryFileTest, ARecordAppendedSinceTheLookupIsTakenAsItIs)
{
        const std::string front = config_bytes() + history_bytes("ALICE", 1);
        write_control(front);
        const HistoryLookup missing = find();
        ASSERT_EQ(missing.result, Lookup::missing);
        // ZED stands in front of the wanted record, so the search has to go past a stranger's
        // record before it may decide to append. The match is then at 217 + 2 * 110 = 437, and its
        // name in lower case must count.
        const std::string theirs =
            history_bytes("ZED", 2) + history_bytes("john smith", 3);
        write_control(front + theirs);

        const HistoryLookup lookup = create(missing.offset);
        ASSERT_EQ(lookup.result, Lookup::found);
        EXPECT_FALSE(lookup.made);
        EXPECT_EQ(lookup.offset, 217 + 2 * 110);
        EXPECT_EQ(as_string(encode_history(lookup.record)),
                  history_bytes("john smith", 3));
        EXPECT_EQ(control(), front + theirs);
}

TEST_F(HistoryFileTest, FindsTheRecordOfTheWholeName)
{
        // The first record only begins with the wanted name and must be passed over. The second
        // matches without regard to case and wins at 327, although a third one at 437 has the
        // exact spelling.
        const std::string file =
            config_bytes() + history_bytes("JOHN SMITHERS", 1) +
            history_bytes("john smith", 2) + history_bytes("JOHN SMITH", 3);
        write_control(file);
        const HistoryLookup lookup = find();
        ASSERT_EQ(lookup.result, Lookup::found);
        EXPECT_FALSE(lookup.made);
        EXPECT_EQ(as_string(encode_history(lookup.record)),
                  history_bytes("john smith", 2));
        EXPECT_EQ(lookup.offset, 217 + 110);
        EXPECT_EQ(control(), file);
}

// A record is looked for again only where a lookup found it.
TEST_F(HistoryFileTest, HoldsTheRecordWhereItWasFound)
{
        // The last record is one byte short of 110. It starts at 437 and the file ends at 546, so
        // the row at 217 + 330 = 547 lies just past the end.
        const std::string file = config_bytes() +
                                 history_bytes("JOHN SMITHERS", 1) +
                                 history_bytes("john smith", 2) +
                                 history_bytes("JOHN SMITH", 3).substr(0, 109);
        write_control(file);
        const struct
        {
                const char* what;
                std::int64_t offset;
                bool holds;
        } cases[] = {
            {"the record, its name in another case", 217 + 110, true },
            {"another caller's record",              217,       false},
            {"a piece too short to be a record",     217 + 220, false},
            {"past the end",                         217 + 330, false},
        };
        auto held = platform::DosFile::open(path(), platform::OpenMode::read,
                                            platform::Transfer::binary);
        ASSERT_TRUE(held);
        // One open file serves all rows, so each answer has to come from the offset passed, not
        // from where an earlier read stopped.
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(holds_history_of(*held, "JOHN SMITH", c.offset),
                          c.holds);
        }
        EXPECT_EQ(control(), file);
}

TEST_F(HistoryFileTest, AShortPieceAtTheEndIsOverwrittenByANewRecord)
{
        const std::string whole = config_bytes() + history_bytes("ALICE", 1);
        // The 60 bytes left include the whole name, yet a piece shorter than a record must not
        // count as a match. The new record starts at 327 where the piece does, and its 110 bytes
        // cover it completely.
        write_control(whole + history_bytes("JOHN SMITH", 2).substr(0, 60));
        const HistoryLookup missing = find();
        ASSERT_EQ(missing.result, Lookup::missing);
        EXPECT_EQ(missing.offset, 217 + 110);
        const HistoryLookup made = create(missing.offset);
        ASSERT_TRUE(made.made);
        EXPECT_EQ(made.offset, 217 + 110);
        EXPECT_EQ(control(), whole + new_record_bytes(made.record.set_on_1));
}

TEST_F(HistoryFileTest, AControlFileWithoutItsConfigurationIsNotExtended)
{
        // Only 100 of the 217 configuration bytes are there. A record written at 217 would leave a
        // gap behind them, so both calls must fail and leave the file alone.
        const std::string file = config_bytes().substr(0, 100);
        write_control(file);
        EXPECT_EQ(find().result, Lookup::failed);
        EXPECT_EQ(create(217).result, Lookup::failed);
        EXPECT_EQ(control(), file);
}

TEST_F(HistoryFileTest, AControlFileThatCannotBeOpenedIsAFailedLookup)
{
        tree.make_dir("VORNEKA/ROTAKEY.CTL"); // a directory opens as no file
        EXPECT_EQ(find().result, Lookup::failed);
        EXPECT_EQ(create(217).result, Lookup::failed);
}

TEST_F(HistoryFileTest, AFailedTransferLeavesTheFileAsItWas)
{
        // The caller's record is present in the search rows, so a failed read must come back as
        // failed. Reported as missing, it would lead to a second record for the same caller.
        const std::string with_caller = config_bytes() +
                                        history_bytes("ALICE", 1) +
                                        history_bytes("JOHN SMITH", 2);
        const std::string without = config_bytes() + history_bytes("ALICE", 1);
        // Here 50 stray bytes lie at 327. A write cut off after 80 has replaced all of them and
        // made the file 30 bytes longer, so undoing it takes both the old bytes and the old
        // length.
        const std::string stray =
            without + history_bytes("JOHN SMITHERS", 3).substr(0, 50);
        using Call = FakeFileIo::Call;
        // clang-format off
        const struct
        {
                const char* label;
                bool create; // else find_history
                std::string file;
                Call call;
                int nth;
                std::size_t cut_to; // the nth call transfers this much and
                                    // the next one fails; 0: the nth fails
        } cases[] = {
            {"search read fails",           false, with_caller, Call::pread,  1, 0 },
            {"search lock not had",         false, with_caller, Call::lock,   1, 0 },
            {"search open fails",           false, with_caller, Call::open,   1, 0 },
            {"create: search read fails",   true,  with_caller, Call::pread,  1, 0 },
            {"create: lock not had",        true,  without,     Call::lock,   1, 0 },
            {"create: open fails",          true,  without,     Call::open,   1, 0 },
            {"new record not written",      true,  without,     Call::pwrite, 1, 0 },
            {"new record written part-way", true,  without,     Call::pwrite, 1, 50},
            {"part-way over a short piece", true,  stray,       Call::pwrite, 1, 80},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                // The image is written before the fake exists, so that only the calls of the
                // lookup itself are counted and made to fail.
                write_control(c.file);
                FakeFileIo io;
                io.only_file("ROTAKEY.CTL");
                if (c.cut_to > 0) {
                        // A short transfer alone could be completed by another call. Failing the
                        // next one too leaves the record part-way.
                        io.cut(c.call, c.nth, c.cut_to);
                        io.fail(c.call, c.nth + 1);
                } else {
                        io.fail(c.call, c.nth);
                }
                const HistoryLookup lookup = c.create ? create(217) : find();
                EXPECT_EQ(lookup.result, Lookup::failed);
                EXPECT_EQ(control(), c.file);
        }
}

// A new record whose flush fails is taken back, and a short piece it was
// written over gets its bytes again: the file is as it was.
TEST_F(HistoryFileTest, ANewRecordWhoseFlushFailsIsTakenBack)
{
        const std::string without = config_bytes() + history_bytes("ALICE", 1);
        // The first image ends with a whole record, so taking back means cutting the file to 327
        // bytes. The second has five more bytes, which the new record overwrites and which must
        // return.
        for (const std::string& file : {without, without + "PIECE"}) {
                SCOPED_TRACE(file.size());
                write_control(file);
                FakeFileIo io;
                io.only_file("ROTAKEY.CTL");
                // By the time of the flush the 110 bytes have been written, so a failure here has
                // a complete record to undo, not a partial one.
                io.fail(FakeFileIo::Call::sync, 1);
                const HistoryLookup lookup = create(217 + 110, 1'798'000'000);
                EXPECT_EQ(lookup.result, Lookup::failed);
                EXPECT_EQ(control(), file);
        }
}

// Without the logs, so that VORNEKA can be missing. A control file that
// vanished after start-up is not made again, empty: its settings and every
// other user's history would be lost.
TEST(HistoryDirectory, AControlFileThatIsGoneIsNotMadeAgain)
{
        fakes::HostTree tree;
        UserRecord user;
        set_field_text(user.name, "JOHN SMITH");
        const std::string path = tree.state.host_path + "VORNEKA\\ROTAKEY.CTL";
        // The result must be failed and not missing, since missing is the answer that lets a
        // caller go on to create a record.
        EXPECT_EQ(find_history(path, "JOHN SMITH").result, Lookup::failed);
        // Creating is tried all the same, and must make neither the file nor its directory.
        EXPECT_EQ(create_history(path, user, 217, 1'798'000'000).result,
                  Lookup::failed);
        EXPECT_FALSE(tree.exists("VORNEKA"));
}

} // namespace
