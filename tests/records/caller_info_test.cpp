/*
 * Checks how the caller file is split into fields: each test writes a GTUSER.BBS into the
 * fixture's tree, reads it back and compares the fields. The file is read by position, one word
 * after another, so a stray or missing blank shifts everything behind it. Any text gives a result,
 * even an empty one; only a file that cannot be read gives none.
 */
#include "records/caller_info.h"

#include "fakes/fake_file_io.h"
#include "record_fixture.h"

namespace {

using platform::field_text;

class CallerInfoTest : public ageing_test::RecordTest
{
protected:
        std::string path() const { return dos_path("GTUSER.BBS"); }
};

TEST_F(CallerInfoTest, WordsOfTheFile)
{
        // At 120 characters it is longer than its field, which keeps 99.
        const std::string long_word(120, 'W');
        const struct
        {
                const char* label;
                std::string text;
                // A single blank ends a word, so two in a row make an empty one: in "JOHN  SMITH
                // BOSTON 2400 1 ANSI" the last name is empty, SMITH moves to the extra word, and
                // ANSI ends up in the trailer.
                std::string lead, first, last, extra, baud, port;
                // A speed word that begins with LOCAL, in any case, marks a local caller. No port
                // word is then read from the file; the field is set to LOCAL and the next word is
                // the mode, which counts as ANSI by its first four letters.
                int is_local, ansi;
                // Nine characters are taken after the mode word and its blank, and blanks are
                // dropped from those nine: " A B C D E F" gives ABCD. A CR does not count towards
                // the nine, but an LF does and is kept.
                std::string trailer;
        } cases[] = {
            {"remote ANSI caller", "1 JOHN SMITH BOSTON 2400 1 ANSI 123456789",
             "1", "JOHN", "SMITH", "BOSTON", "2400", "1", 0, 1, "123456789"},
            {"local caller has no port word",
             "1 JOHN SMITH BOSTON LOCAL ANSI X", "1", "JOHN", "SMITH", "BOSTON",
             "LOCAL", "LOCAL", 1, 1, "X"},
            {"LOCAL in any case, as a prefix", "1 J S B localHOST ansiX 7", "1",
             "J", "S", "B", "localHOST", "LOCAL", 1, 1, "7"},
            {"a comma ends the speed", "1 JOHN SMITH BOSTON 2400,1 ANSI", "1",
             "JOHN", "SMITH", "BOSTON", "2400", "1", 0, 1, ""},
            {"a comma ends the port word", "1 J S B 2400 2,ANSI Z", "1", "J",
             "S", "B", "2400", "2", 0, 1, "Z"},
            {"a comma does not end the mode word", "1 J S B 2400 1 AN,SI Z",
             "1", "J", "S", "B", "2400", "1", 0, 0, "Z"},
            {"nor a name", "1 J,K S B 2400 1 ANSI", "1", "J,K", "S", "B",
             "2400", "1", 0, 1, ""},
            {"another mode word", "1 J S B 2400 1 ASCII Z", "1", "J", "S", "B",
             "2400", "1", 0, 0, "Z"},
            {"ANS is not ANSI", "1 J S B 2400 1 ANS", "1", "J", "S", "B",
             "2400", "1", 0, 0, ""},
            {"an empty mode word", "1 J S B 2400 1  ANSI", "1", "J", "S", "B",
             "2400", "1", 0, 0, "ANSI"},
            {"two spaces empty the last name",
             "1 JOHN  SMITH BOSTON 2400 1 ANSI", "1", "JOHN", "", "SMITH",
             "BOSTON", "2400", 0, 0, "ANSI"},
            {"a blank inside the fourth word",
             "1 JOHN SMITH NEW YORK 2400 1 ANSI", "1", "JOHN", "SMITH", "NEW",
             "YORK", "2400", 0, 0, "ANSI"},
            {"an empty file", "", "", "", "", "", "", "", 0, 0, ""},
            {"an early end", "1 JOHN", "1", "JOHN", "", "", "", "", 0, 0, ""},
            {"overlong words are cut, their rest dropped",
             "123 ABCDEFGHIJKLMNOPQRSTUVWXYZ SMITH " + long_word +
                 " 1234567890123 12345678901 ANSI", "12", "ABCDEFGHIJKLMNOPQRSTUVWX", "SMITH", std::string(99, 'W'),
             "123456789", "123456789", 0, 1, ""},
            {"CR dropped, LF a character",
             "1\r\nJ S\r\nT B 2400 1 ANSI 12 34\r\n5678 9", "1\n", "S\nT", "B",
             "2400", "1", "ANSI", 0, 0, "34\n56789"},
            {"Ctrl-Z ends the file", "1 JOHN SMITH\x1A BOSTON 2400 1 ANSI", "1",
             "JOHN", "SMITH", "", "", "", 0, 0, ""},
            {"the trailer is nine characters",
             "1 J S B 2400 1 ANSI  A B C D E F", "1", "J", "S", "B", "2400",
             "1", 0, 1, "ABCD"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                // Replaces the file of the row before, as all rows share one tree.
                tree.write("GTUSER.BBS", c.text);
                const std::optional<CallerInfo> read = read_caller_info(path());
                // Must stop here on failure, because the value is dereferenced next.
                ASSERT_TRUE(read);
                const CallerInfo& info = *read;
                EXPECT_EQ(field_text(info.lead_word), c.lead);
                EXPECT_EQ(field_text(info.first_name), c.first);
                EXPECT_EQ(field_text(info.last_name), c.last);
                EXPECT_EQ(field_text(info.extra_word), c.extra);
                EXPECT_EQ(field_text(info.baud), c.baud);
                EXPECT_EQ(field_text(info.port_word), c.port);
                EXPECT_EQ(is_local_caller(info), c.is_local == 1);
                EXPECT_EQ(info.ansi, c.ansi);
                EXPECT_EQ(field_text(info.trailer), c.trailer);
                // The blank between the names stays even when one or both are empty, so an empty
                // file gives a single blank.
                EXPECT_EQ(caller_name(info), c.first + " " + c.last);
        }
}

TEST_F(CallerInfoTest, AFileThatCannotBeReadGivesNone)
{
        EXPECT_FALSE(read_caller_info(path())) << "missing";

        tree.write("GTUSER.BBS", "1 JOHN SMITH BOSTON 2400 1 ANSI");
        fakes::FakeFileIo io;
        io.only_file("GTUSER.BBS");
        // The file exists and opens, but its first read fails: what was read so far must not pass
        // for a caller with empty fields.
        io.fail(fakes::FakeFileIo::Call::pread, 1);
        EXPECT_FALSE(read_caller_info(path())) << "a read fails";
        // The failed read leaves the file as it was.
        EXPECT_EQ(tree.read("GTUSER.BBS"), "1 JOHN SMITH BOSTON 2400 1 ANSI");
}

} // namespace
