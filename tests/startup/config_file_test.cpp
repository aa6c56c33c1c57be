/*
 * Checks how the 217-byte header of the control file is decoded, encoded, loaded and saved. The
 * record tests use plain bytes in memory; the ControlFile tests go through a file in a temporary
 * host tree. Loading takes the header only when its format id is 100. Saving tidies the paths,
 * writes the header and leaves the history records behind it as they were.
 */
#include "startup/config_file.h"

#include "fakes/exit_code.h"
#include "fakes/fake_console.h"
#include "fakes/host_tree.h"

#include <gtest/gtest.h>

namespace {

using platform::field_text;
using platform::set_field_text;

// Every byte of the record distinct, so a misplaced field shows.
ConfigBytes patterned_bytes()
{
        ConfigBytes bytes{};
        // The header has 217 bytes, so the values run from 1 to 217 and still fit a byte without
        // repeating.
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(i + 1);
        return bytes;
}

TEST(ConfigRecord, FieldsLieAtTheirOffsets)
{
        const ConfigBytes bytes = patterned_bytes();
        const ConfigRecord r    = decode_config(bytes);
        // Words are stored low byte first: bytes 1 and 2 make 0x0201, just as 7 and 8 make
        // com_port 0x0807.
        EXPECT_EQ(r.format_id, 0x0201);
        EXPECT_EQ(r.change_days[0], 3);
        EXPECT_EQ(r.change_days[3], 6);
        EXPECT_EQ(r.com_port, 0x0807);
        EXPECT_EQ(r.text_log_on, 0x0A09);
        EXPECT_EQ(r.text_log_file[0], 11);
        EXPECT_EQ(r.text_log_file[40], 51);
        EXPECT_EQ(r.message_area_path[0], 52);
        EXPECT_EQ(r.message_log_on, 0x5E5D);
        EXPECT_EQ(r.excluded_levels[0], 95);
        // Values above 127 come out negative where char is signed, so the text bytes are cast
        // before the comparison.
        EXPECT_EQ(static_cast<std::uint8_t>(r.ascii_message_file[0]), 136);
        EXPECT_EQ(static_cast<std::uint8_t>(r.ansi_message_file[0]), 177);
        EXPECT_EQ(static_cast<std::uint8_t>(r.ansi_message_file[40]), 217);
        EXPECT_EQ(encode_config(r), bytes);
}

class ControlFile : public ::testing::Test {
protected:
        fakes::FakeConsole screen;
        fakes::HostTree tree;

        void write_control(const std::string& bytes)
        {
                tree.write("VORNEKA/ROTAKEY.CTL", bytes, 0600);
        }
        std::string control() const { return tree.read("VORNEKA/ROTAKEY.CTL"); }
};

std::string as_string(const ConfigBytes& bytes)
{
        return std::string(bytes.begin(), bytes.end());
}

TEST_F(ControlFile, LoadsAHeaderWithoutHistory)
{
        ConfigBytes bytes = patterned_bytes();
        // The pattern alone would give the id 0x0201; 100 and 0, low byte first, make it the
        // accepted 100.
        bytes[0]          = 100;
        bytes[1]          = 0;
        write_control(as_string(bytes));
        ConfigRecord record;
        load_config(record);
        EXPECT_EQ(encode_config(record), bytes);
}

TEST_F(ControlFile, AForeignFileEndsTheRunUntouched)
{
        std::string bytes = as_string(patterned_bytes());
        // Only one off from the accepted id, so a loose comparison would let it through.
        bytes[0]          = 101;
        bytes[1]          = 0;
        write_control(bytes);
        ConfigRecord record;
        EXPECT_EQ(fakes::exit_code_of([&] { load_config(record); }), 0);
        EXPECT_EQ(control(), bytes);
}

TEST_F(ControlFile, SaveTidiesThePathsAndKeepsTheHistory)
{
        // 330 bytes stand behind the 217 of the header, so the saved file must come to 547.
        const std::string history(330, '\x5A');
        write_control(std::string(217, '\0') + history);

        ConfigRecord record;
        // The days and the excluded levels keep their trailing blanks on saving; only the path and
        // file fields are trimmed and put in capitals.
        set_field_text(record.change_days, "7  ");
        set_field_text(record.text_log_file,
                       "c:\\gt\\my log.txt                       ");
        set_field_text(record.message_area_path, "c:\\gt\\msgs   ");
        set_field_text(record.excluded_levels,
                       "5                                       ");
        set_field_text(record.ascii_message_file, "   ");
        set_field_text(record.ansi_message_file, "c:\\x.cbs");
        save_config(record);

        const std::string saved = control();
        ASSERT_EQ(saved.size(), 547u);
        EXPECT_EQ(saved.substr(217), history);
        ConfigBytes header{};
        std::copy_n(saved.begin(), 217, header.begin());
        const ConfigRecord back = decode_config(header);
        // The test sets no format_id, yet the saved header must carry the 100 that loading asks
        // for.
        EXPECT_EQ(back.format_id, 100);
        EXPECT_EQ(field_text(back.change_days), "7  ");
        EXPECT_EQ(field_text(back.text_log_file), "C:\\GT\\MY LOG.TXT");
        // The message area is a directory and gains a closing backslash; the file names get none.
        EXPECT_EQ(field_text(back.message_area_path), "C:\\GT\\MSGS\\");
        EXPECT_EQ(field_text(back.excluded_levels),
                  "5                                       ");
        EXPECT_EQ(field_text(back.ascii_message_file), "");
        EXPECT_EQ(field_text(back.ansi_message_file), "C:\\X.CBS");
}

TEST_F(ControlFile, SaveMakesTheDirectoryAndAPrivateFile)
{
        ConfigRecord record;
        save_config(record);
        // With no earlier file there is no history to keep, so the header is all that is written.
        EXPECT_EQ(control().size(), 217u);
        EXPECT_EQ(tree.mode_of("VORNEKA/ROTAKEY.CTL"), 0600u);
        // The caller's own record is tidied too, not just the bytes on disk: an area path left
        // unset becomes a lone backslash.
        EXPECT_EQ(field_text(record.message_area_path), "\\");
}

TEST(TrimTrailingBlanks, CutsAfterTheLastNonBlank)
{
        const struct {
                std::string text;
                std::string trimmed;
        } cases[] = {
                {"abc   ", "abc"},
                {"a b  ", "a b"},
                {"    ", ""},
                {"", ""},
                {std::string(40, 'x'), std::string(40, 'x')},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.text);
                platform::TextField<41> field{};
                // Leftover bytes behind the text would show in the result if the trim looked past
                // the terminator.
                field.fill('Q');
                set_field_text(field, c.text);
                trim_trailing_blanks(field);
                EXPECT_EQ(field_text(field), c.trimmed);
        }
        // All 41 bytes are blank, so the trim has to stop at both ends of the field by its size
        // alone.
        platform::TextField<41> full;
        full.fill(' ');
        trim_trailing_blanks(full); // no terminator in the field at all
        EXPECT_EQ(field_text(full), "");
}

} // namespace
