/*
 * Checks loading, saving and first-time creation of the control file against a fresh host tree. On
 * disk the file is a 217-byte header, converted by encode_config and decode_config, followed by
 * history that a save has to carry over. The tests put raw bytes or a GT.CNF into the tree, call
 * load_config or save_config, then compare what is on disk as well as the result. A load ends as
 * loaded, foreign or made_default, or as a ConfigProblem; a save returns a problem or nothing.
 */
#include "control/config_file.h"

#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos/text_case.h"
#include "platform/process/environment.h"

#include <gtest/gtest.h>

namespace {

using platform::field_text;
using platform::set_field_text;

// What load_config found, or nothing when it met a problem.
std::optional<ConfigLoad> load_of(ConfigRecord& record,
                                  const std::string& host_path)
{
        const auto loaded = load_config(record, host_path);
        if (const auto* load = std::get_if<ConfigLoad>(&loaded))
                return *load;
        return std::nullopt;
}

// Every byte of the record distinct, so a misplaced field shows.
ConfigBytes patterned_bytes()
{
        ConfigBytes bytes{};
        // Byte i holds i + 1, so the 217 bytes run from 1 to 217: no value wraps past 255 and none
        // is zero, which would look like a byte never stored.
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(i + 1);
        return bytes;
}

class ControlFile : public ::testing::Test
{
protected:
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
        // Bytes 0 and 1 are the format id, low byte first: 100, 0 reads as 100, which load_config
        // accepts. The next test changes it to 101 and gets foreign.
        bytes[0]          = 100;
        bytes[1]          = 0;
        write_control(as_string(bytes));
        ConfigRecord record;
        EXPECT_EQ(load_of(record, tree.state.host_path), ConfigLoad::loaded);
        EXPECT_EQ(encode_config(record), bytes);
}

TEST_F(ControlFile, AForeignFileIsLeftUntouched)
{
        std::string bytes = as_string(patterned_bytes());
        bytes[0]          = 101;
        bytes[1]          = 0;
        write_control(bytes);
        ConfigRecord record;
        EXPECT_EQ(load_of(record, tree.state.host_path), ConfigLoad::foreign);
        EXPECT_EQ(control(), bytes);
}

TEST_F(ControlFile, SaveTidiesThePathsAndKeepsTheHistory)
{
        // With the 217 zero bytes put before it the file is 217 + 330 = 547 bytes. The old format
        // id is 0, so the 100 read back below cannot come from the old file.
        const std::string history(330, '\x5A');
        write_control(std::string(217, '\0') + history);

        ConfigRecord record;
        set_field_text(record.change_days, "7  ");
        set_field_text(record.text_log_file,
                       "c:\\gt\\my log.txt                       ");
        // Only paths are tidied: blanks go, letters are raised, and the message area also gets a
        // closing backslash, so this becomes C:\GT\MSGS\. The blank inside the log file's name
        // stays, and the days and excluded levels keep even their trailing blanks.
        set_field_text(record.message_area_path, "c:\\gt\\msgs   ");
        set_field_text(record.excluded_levels,
                       "5                                       ");
        set_field_text(record.ascii_message_file, "   ");
        set_field_text(record.ansi_message_file, "c:\\x.cbs");
        EXPECT_FALSE(save_config(record, tree.state.host_path));

        const std::string saved = control();
        ASSERT_EQ(saved.size(), 547u);
        EXPECT_EQ(saved.substr(217), history);
        ConfigBytes header{};
        std::copy_n(saved.begin(), 217, header.begin());
        const ConfigRecord back = decode_config(header);
        EXPECT_EQ(back.format_id, 100);
        EXPECT_EQ(field_text(back.change_days), "7  ");
        EXPECT_EQ(field_text(back.text_log_file), "C:\\GT\\MY LOG.TXT");
        EXPECT_EQ(field_text(back.message_area_path), "C:\\GT\\MSGS\\");
        EXPECT_EQ(field_text(back.excluded_levels),
                  "5                                       ");
        EXPECT_EQ(field_text(back.ascii_message_file), "");
        EXPECT_EQ(field_text(back.ansi_message_file), "C:\\X.CBS");
}

TEST_F(ControlFile, SaveMakesTheDirectoryAndAPrivateFile)
{
        ConfigRecord record;
        EXPECT_FALSE(save_config(record, tree.state.host_path));
        EXPECT_EQ(control().size(), 217u);
        EXPECT_EQ(tree.mode_of("VORNEKA/ROTAKEY.CTL"), 0600u);
        // The save tidies the caller's record as well as the bytes on disk: a message area path
        // never set here comes back as the lone closing backslash.
        EXPECT_EQ(field_text(record.message_area_path), "\\");
}

// Neither VORNEKA nor the control file can be made or opened: the save
// fails before anything is written.
TEST_F(ControlFile, SaveStopsWhenTheFileCannotBeHad)
{
        using Call              = fakes::FakeFileIo::Call;
        const std::string bytes = as_string(patterned_bytes());
        const struct
        {
                const char* what;
                Call call;
                bool control_there;
        } cases[] = {
            {"VORNEKA not made",        Call::mkdir, false},
            {"control file not opened", Call::open,  true },
        };
        // The cases share one tree, so their order matters: mkdir is only needed while VORNEKA
        // does not exist, and write_control in the second case creates it.
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                if (c.control_there)
                        write_control(bytes);
                fakes::FakeFileIo io;
                io.fail(c.call, 1, fakes::FakeFileIo::always, EACCES);
                ConfigRecord record;
                const auto problem = save_config(record, tree.state.host_path);
                ASSERT_TRUE(problem);
                EXPECT_TRUE(
                    std::holds_alternative<ControlFileFailed>(*problem));
                EXPECT_GE(io.calls(c.call), 1);
                EXPECT_EQ(tree.exists("VORNEKA"), c.control_there);
                EXPECT_EQ(control(), c.control_there ? bytes : std::string());
        }
}

TEST(TrimTrailingBlanks, CutsAfterTheLastNonBlank)
{
        const struct
        {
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
                // Filled with a visible letter first, so that a terminator found later was written
                // by the code and was not left over from zeroed storage.
                field.fill('Q');
                set_field_text(field, c.text);
                trim_trailing_blanks(field);
                EXPECT_EQ(field_text(field), c.trimmed);
        }
        // All 41 bytes are blanks, so the trim has to stop by the field's size, and must cut at
        // the first byte for the text to come out empty.
        platform::TextField<41> full;
        full.fill(' ');
        trim_trailing_blanks(full); // no terminator in the field at all
        EXPECT_EQ(field_text(full), "");
}

} // namespace

namespace {

// A first start: the defaults from GT.CNF are saved, and the record given
// back for the editor is the one saved.
ConfigRecord first_start(fakes::HostTree& tree, const char* gt_cnf)
{
        if (gt_cnf != nullptr)
                tree.write("GT.CNF", gt_cnf);
        ConfigRecord record;
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // return a ConfigRecord.
        EXPECT_EQ(load_of(record, tree.state.host_path),
                  ConfigLoad::made_default);
        const std::string saved = tree.read("VORNEKA/ROTAKEY.CTL");
        EXPECT_EQ(saved.size(), 217u);
        ConfigBytes bytes{};
        // A failed size check above does not stop the function, so the copy is held to what the
        // file has; bytes it lacks stay zero.
        std::copy_n(saved.begin(), std::min<std::size_t>(saved.size(), 217),
                    bytes.begin());
        EXPECT_EQ(encode_config(record), bytes);
        return decode_config(bytes);
}

TEST(DefaultConfig, ComesFromGtCnf)
{
        // CM counts only when it comes before SM: CM=2 then SM gives port 2, the reverse order
        // gives 1. A later CM=x undoes an earlier CM=2 and also gives 1. A closing backslash
        // already there is not doubled. With no SM, a message stands in the path and message
        // logging is off.
        const struct
        {
                const char* gt_cnf;
                int com_port;
                const char* message_area;
                int message_log_on;
        } cases[] = {
            {"CM=2\nSM=c:\\gt\\msgs\n",   2, "C:\\GT\\MSGS\\",                   1},
            {"SM=C:\\GT\\MSGS\\\nCM=2\n", 1, "C:\\GT\\MSGS\\",                   1},
            {"CM=2\nCM=x\nSM=D:\\M\n",    1, "D:\\M\\",                          1},
            {"CM=2\n",                    2, "CANNOT FIND SYSOP MESSAGE AREA\\", 0},
            {nullptr,                     1, "CANNOT FIND SYSOP MESSAGE AREA\\", 0},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.gt_cnf != nullptr ? c.gt_cnf : "no GT.CNF");
                fakes::HostTree tree;
                const ConfigRecord r = first_start(tree, c.gt_cnf);
                EXPECT_EQ(r.format_id, 100);
                EXPECT_EQ(r.com_port, c.com_port);
                EXPECT_EQ(field_text(r.message_area_path), c.message_area);
                EXPECT_EQ(r.message_log_on, c.message_log_on);
                EXPECT_EQ(field_text(r.change_days), " 30");
                EXPECT_EQ(r.text_log_on, 1);
                EXPECT_EQ(field_text(r.excluded_levels), "0");
                // The save upper-cases the paths, as the host path is.
                const std::string host = to_upper(tree.state.host_path);
                EXPECT_EQ(field_text(r.text_log_file),
                          host + "VORNEKA\\ROTAKEY.LOG");
                EXPECT_EQ(field_text(r.ascii_message_file),
                          host + "VORNEKA\\ROTAKEY.BBS");
                EXPECT_EQ(field_text(r.ansi_message_file),
                          host + "VORNEKA\\ROTAKEY.CBS");
        }
}

TEST(DefaultConfig, ValuesThatDoNotFitAreRefused)
{
        const struct
        {
                std::string host_path;
                std::string gt_cnf;
                const char* setting;
        } cases[] = {
            {"C:\\A23456789012345678\\", "", "The Default Path"}, // 22
            {"C:\\GT\\", "SM=C:\\" + std::string(37, 'M') + "\n",
             "SM= In GT.CNF"}, // 41
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.host_path + c.gt_cnf);
                fakes::HostTree tree;
                // Points drive C at this tree, so that a host path of a chosen length still leads
                // to files inside it.
                platform::set_env("ROTAKEY_DRIVE_C", tree.dir());
                tree.state.host_path = c.host_path;
                tree.write(c.host_path.substr(3, c.host_path.size() - 4) +
                               "/GT.CNF",
                           c.gt_cnf);
                ConfigRecord record;
                const auto loaded   = load_config(record, tree.state.host_path);
                const auto* problem = std::get_if<ConfigProblem>(&loaded);
                ASSERT_NE(problem, nullptr);
                ASSERT_TRUE(std::holds_alternative<TooLong>(*problem));
                EXPECT_EQ(std::get<TooLong>(*problem).setting, c.setting);
                platform::set_env("ROTAKEY_DRIVE_C", std::nullopt);
        }
}

} // namespace
