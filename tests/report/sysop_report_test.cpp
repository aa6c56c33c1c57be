/*
 * Runs post_sysop_report and repair_unfinished_post on a real directory tree and compares the
 * message area byte for byte. A post appends its text to a numbered text file first and then its
 * header to MESSAGE.CTL, so a text without a header marks a post that was cut short, and a repair
 * takes it out. The fixture prepares the logs, the report lines and the area; fake file services
 * then inject failing calls, short transfers, power losses and posts by the host. The recurring
 * rule is that the area ends as it was found or with the whole message.
 */
#include "report/sysop_report.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/fake_sysop_console.h"
#include "fakes/host_tree.h"
#include "platform/process/clock.h"
#include "platform/process/environment.h"
#include "report/message_header.h"
#include "report/message_text.h"
#include "report/sysop_name.h"
#include "run/logs.h"
#include "run/run_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace {

// The name of the file that a post or a repair could not have.
std::optional<std::string> named(const std::optional<FailedFile>& failed)
{
        // No value means success, so the tests can compare a post's outcome directly with a name
        // or with std::nullopt.
        if (!failed)
                return std::nullopt;
        return failed->name;
}

using Call = fakes::FakeFileIo::Call;

// A header of the host with every byte distinct, numbered `number`.
std::string host_header(std::uint16_t number, std::uint8_t seed = 1)
{
        // The bytes count up from the seed, so two headers with different seeds differ at each
        // offset and cannot be taken for each other.
        std::string bytes(128, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(seed + i);
        // The number goes in last, over the counted bytes, low byte first: 300 gives 2Ch and 01h.
        bytes[1] = static_cast<char>(number & 0xFF);
        bytes[2] = static_cast<char>(number >> 8);
        return bytes;
}

// The header the report must get, built on `last` by the table of the
// host's format.
std::string expected_header(std::string b, std::uint16_t number,
                            const std::string& recipient,
                            const platform::LocalTime& t)
{
        const auto put = [&](std::size_t offset, const std::string& text) {
                // As many bytes are replaced as are put in, so the header keeps its 128 bytes and
                // later offsets do not shift.
                b.replace(offset, text.size(), text);
        };
        char date[16];
        char time[16];
        std::snprintf(date, sizeof date, "%2d-%02d-%2d", t.month, t.day,
                      t.year_since_1900);
        std::snprintf(time, sizeof time, "%2d:%02d", t.hour, t.minute);
        put(0, std::string(1, '\0'));
        b[1] = static_cast<char>(number & 0xFF);
        b[2] = static_cast<char>(number >> 8);
        // The length 8 takes in the literal's own terminator; the 15 for the subject does the
        // same.
        put(3, std::string("Rotakey", 8));
        // A recipient of 31 characters fills its field to offset 64 and gets no terminator, which
        // would fall on the subject at 65.
        put(34, recipient.size() < 31 ? recipient + '\0' : recipient);
        put(65, std::string("Rotakey Report", 15));
        // Cleared before the date goes in, so that a date reaching these bytes is kept. With a
        // year of 126 the date is 9 characters long and its terminator lands on 105.
        put(105, std::string(2, '\0'));
        put(96, std::string(date) + '\0');
        put(107, std::string(time) + '\0');
        b[113] = static_cast<char>(t.weekday);
        put(114, std::string("\0\0\x03\0\x01\0", 6));
        put(120, std::string(8, '\0'));
        return b;
}

// The box as it lies in the text file, with CR LF at each line end, spelled out here instead of
// taken from message_text so that the two check each other.
const std::string box =
    std::string(18, ' ') + "\xDA" + std::string(39, '\xC4') + "\xBF \r\n" +
    std::string(18, ' ') + "\xB3" + std::string(12, ' ') + "Rotakey Report" +
    std::string(13, ' ') + "\xB3 \r\n" + std::string(18, ' ') + "\xC0" +
    std::string(39, '\xC4') + "\xD9 \r\n";

// The report lines of a change, as the run writes them.
const std::string report_bytes =
    " \r\n   JOHN DOE Has Changed Password From ******** to ********\r\n\r\n"
    " \r\n     Sincerely,\r\n\r\n     Rotakey 1.00";

std::string expected_message(int place)
{
        // Start line, empty line, box, empty line, report and one last line end. The place is the
        // single digit after SOM and must agree with the message's number.
        return "\x18SOM" + std::to_string(place) + "\r\n\r\n" + box + "\r\n" +
               report_bytes + "\r\n";
}

// A message area ready for a post, with an empty GTMSGS, open logs, the report lines written and a
// sysop's name to be found. SetUp writes no MESSAGE.CTL, so each test lays down the index it
// needs.
class SysopReportTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                tree.state.console = &console.told;
                // PATH leads to an empty directory, so a SYSOP.BBS of the machine that runs the
                // tests cannot be found; a test can put its own there.
                platform::set_env("PATH", tree.path("EMPTY"));
                tree.make_dir("EMPTY");
                tree.make_dir("VORNEKA");
                tree.write("VORNEKA/ROTAKEY.LOG", "", 0600);
                open_activity_log(tree.state, tree.state.host_path +
                                                  "VORNEKA\\ROTAKEY.LOG");
                open_report_buffer(tree.state);
                // The files must be open before the report lines are written, or the tests would
                // start from the state of a failed buffer.
                ASSERT_TRUE(tree.state.activity_log.file);
                ASSERT_TRUE(tree.state.report_buffer.file);
                write_report_lines();
                tree.make_dir("MSG/GTMSGS");
                platform::set_field_text(config.message_area_path,
                                         tree.state.host_path + "MSG\\");
                // The third line is the recipient that the header checks expect unless a test
                // removes this file.
                tree.write("SYSOP.BBS", "GT\r\nline two\r\nJane Sysop\r\n");
        }

        // The report lines of a change, as the run writes them.
        void write_report_lines()
        {
                // report_line adds to the text, so a second call without this would give the
                // report twice. One test writes the lines again after opening the buffer anew.
                report_text.clear();
                // Each call's text gets a space in front, which is why the expected bytes have a
                // space before the first line end and five before the product line.
                report_line(tree.state, report_text,
                            "\n   %s Has Changed Password From %s to %s\n\n",
                            "JOHN DOE", "********", "********");
                report_line(tree.state, report_text,
                            "\n     Sincerely,\n\n    ");
                report_line(tree.state, report_text, "Rotakey 1.00");
        }

        // The report to the sysop that SYSOP.BBS names, as the run posts it.
        std::optional<std::string> post()
        {
                // The name is looked up at each post, so a test may change SYSOP.BBS or PATH
                // between two posts. The report comes from report_text and not from the buffer
                // file.
                return named(post_sysop_report(
                    config, Report{find_sysop_name(tree.state), report_text}));
        }

        void expect_header_at(const std::string& ctl, std::size_t offset,
                              const std::string& last, std::uint16_t number,
                              const std::string& recipient) const
        {
                // Keeps substr from going past the end. A failed ASSERT leaves just this helper,
                // and the calling test goes on.
                ASSERT_GE(ctl.size(), offset + 128);
                // The time is read again here, so the check holds while the clock stays within the
                // minute of the post; the header has no seconds.
                EXPECT_EQ(ctl.substr(offset, 128),
                          expected_header(last, number, recipient,
                                          platform::local_time(
                                              platform::wall_clock_now())));
        }

        // Every file of the message area with its bytes.
        std::map<std::string, std::string> message_area() const
        {
                // Directories are entered too, so comparing two of these maps also shows a
                // directory that was added or lost, even an empty one.
                std::map<std::string, std::string> files;
                for (const auto& entry :
                     std::filesystem::recursive_directory_iterator(
                         tree.path("MSG")))
                        files[entry.path().string()] =
                            entry.is_regular_file()
                                ? tree.read(std::filesystem::relative(
                                                entry.path(), tree.dir())
                                                .string())
                                : "<dir>";
                return files;
        }

        // Puts back every file of the message area as message_area() gave
        // them.
        void
        put_message_area(const std::map<std::string, std::string>& files) const
        {
                // Everything goes first, so a file made since the map was taken does not survive.
                std::filesystem::remove_all(tree.path("MSG"));
                tree.make_dir("MSG");
                // The map is sorted by path, so a directory comes before the files in it and
                // exists by the time they are written.
                for (const auto& [path, bytes] : files) {
                        const std::string relative =
                            std::filesystem::relative(path, tree.dir())
                                .string();
                        if (bytes == "<dir>")
                                tree.make_dir(relative);
                        else
                                tree.write(relative, bytes);
                }
        }

        // The event texts of the activity log, each line's time stamp
        // checked and dropped.
        std::vector<std::string> log_events() const
        {
                std::vector<std::string> events;
                std::istringstream in(tree.read("VORNEKA/ROTAKEY.LOG"));
                std::string line;
                while (std::getline(in, line)) {
                        int month, day, year, hour, minute;
                        int stamp = 0;
                        // %n is not counted in the 5 and stores how many characters the stamp
                        // took. A line that fails the scan stops here, before stamp or the last
                        // character is used.
                        const bool stamped =
                            std::sscanf(line.c_str(), "%d-%d-%d %d:%d%n",
                                        &month, &day, &year, &hour, &minute,
                                        &stamp) == 5 &&
                            line.compare(stamp, 2, "  ") == 0 &&
                            line.back() == '\r';
                        // The 3 stands for the two spaces and the CR; getline has already dropped
                        // the LF. With a stamp of 16 characters and a line of 23, the event is 23
                        // - 16 - 3 = 4 characters long.
                        if (stamped)
                                events.push_back(line.substr(
                                    stamp + 2, line.size() - stamp - 3));
                        else
                                ADD_FAILURE() << "log line: " << line;
                }
                return events;
        }

        // A post that failed names the file and shows nothing: the run's
        // top tells the sysop.
        void expect_not_posted(const std::optional<std::string>& outcome,
                               const std::string& dos_name) const
        {
                // The name is the DOS one under the host path, as area_name builds it, and not the
                // path within the tree.
                EXPECT_EQ(outcome, dos_name);
                // The checks below look at all that the console and the log have gathered so far,
                // so a test with several cases has to clear both before each one.
                EXPECT_EQ(console.row_text(12), std::string(80, ' '));
                EXPECT_TRUE(console.tones.empty());
                EXPECT_EQ(console.delayed_ms, 0);
                EXPECT_TRUE(log_events().empty());
        }

        void reset_console()
        {
                // Called between the cases of a table, which share one fixture and so one console.
                platform::clear_screen(console.screen, 0x07);
                console.tones.clear();
                console.silences   = 0;
                console.delayed_ms = 0;
        }

        std::string area_name(const std::string& relative) const
        {
                // Backslashes as in the names that posts and repairs report; tree.path takes the
                // same file with slashes.
                return tree.state.host_path + "MSG\\" + relative;
        }

        fakes::FakeClock clock{1'798'000'000}; // December 2026
        fakes::FakeEnvironment environment;
        // Declared before the tree, whose state points into it, so it is destroyed after the tree.
        fakes::FakeSysopConsole console;
        fakes::HostTree tree;
        ConfigRecord config;
        std::string report_text; // the report lines' text
};

TEST_F(SysopReportTest, PostsTheMessageAndItsHeader)
{
        // After 19 the message is number 20 but lies at place 9 of file 2, because the place
        // follows from the last number and not from the new one. After 65535 the number starts
        // again at 0, while the text still goes to file 6554.
        const struct
        {
                std::uint16_t last;
                const char* text_file;
                int place;
                std::uint16_t number;
                // Texts already there must keep their bytes; an empty string means that the post
                // has to make the file.
                std::string old_text; // already in the text file
        } cases[] = {
            {0,     "MSG/GTMSGS/00001.MES", 0, 1,  ""                       },
            {19,    "MSG/GTMSGS/00002.MES", 9, 20, "\x18SOM8\r\n\r\nold\r\n"},
            {20,    "MSG/GTMSGS/00003.MES", 0, 21, ""                       },
            {65535, "MSG/GTMSGS/06554.MES", 5, 0,  "\x18SOM4\r\nold\r\n"    },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.last);
                // Cleared for each case, so that the count of files below shows whether the post
                // wrote to one file alone.
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                if (!c.old_text.empty())
                        tree.write(c.text_file, c.old_text);
                // For a last number of 0 the subtraction gives -1, which becomes 65535 as a 16-bit
                // number. The other seed makes it plain if the new header is built on the older
                // one.
                const std::string older = host_header(c.last - 1, 7);
                const std::string last  = host_header(c.last);
                tree.write("MSG/MESSAGE.CTL", older + last);
                EXPECT_EQ(post(), std::nullopt);
                EXPECT_EQ(tree.read(c.text_file),
                          c.old_text + expected_message(c.place));
                const std::string ctl = tree.read("MSG/MESSAGE.CTL");
                EXPECT_EQ(ctl.size(), 3u * 128);
                // Both headers of the host stay as they were; the new one is added behind them and
                // does not replace the last.
                EXPECT_EQ(ctl.substr(0, 256), older + last);
                expect_header_at(ctl, 256, last, c.number, "Jane Sysop");
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                                            tree.path("MSG/GTMSGS")),
                                        {}),
                          1);
        }
        EXPECT_TRUE(console.tones.empty());
        EXPECT_TRUE(log_events().empty());
        // The area's files are the host's, made with the usual mode.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(tree.mode_of("MSG/GTMSGS/06554.MES"), 0666 & ~mask);
}

TEST_F(SysopReportTest, AMessageIndexShorterThanOneRecordStartsAtOne)
{
        // Each length is below the 128 bytes of a record, from an empty index to one byte short,
        // so there is no last header to read.
        for (const std::size_t length : {0, 1, 50, 127}) {
                SCOPED_TRACE(length);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                tree.write("MSG/MESSAGE.CTL", std::string(length, '\x5A'));
                EXPECT_EQ(post(), std::nullopt);
                const std::string ctl = tree.read("MSG/MESSAGE.CTL");
                // The new header is written from offset 0 over the piece, not behind it, or the
                // size would be length + 128.
                EXPECT_EQ(ctl.size(), 128u);
                // Built on zeros, so none of the 5Ah bytes of the piece may turn up in the fields
                // that are otherwise carried over.
                expect_header_at(ctl, 0, std::string(128, '\0'), 1,
                                 "Jane Sysop");
                EXPECT_EQ(tree.read("MSG/GTMSGS/00001.MES"),
                          expected_message(0));
        }
}

TEST_F(SysopReportTest, ALongIndexGetsItsHeaderAtTheEnd)
{
        // A damaged index with a piece of a record at the end: the last 128
        // bytes are the newest header, the new one follows them.
        const std::string last = host_header(41);
        // Three stray bytes put the host's header at offset 3, so a reader that counts whole
        // records from the start would take the wrong 128 bytes.
        tree.write("MSG/MESSAGE.CTL", "xyz" + last);
        EXPECT_EQ(post(), std::nullopt);
        const std::string ctl = tree.read("MSG/MESSAGE.CTL");
        EXPECT_EQ(ctl.size(), 3u + 256);
        // 3 + 128 = 131 is the old end of the index. The number goes from 41 to 42, and the text
        // to file 41 / 10 + 1 = 5 at place 1.
        expect_header_at(ctl, 131, last, 42, "Jane Sysop");
        EXPECT_EQ(tree.read("MSG/GTMSGS/00005.MES"), expected_message(1));
}

TEST_F(SysopReportTest, RecipientFromThePathAndTheDefault)
{
        const struct
        {
                bool on_path;
                std::string recipient;
        } cases[] = {
            {true,  "Path Sysop"},
            {false, "Sysop"     },
        };
        // The host path is searched first, so its file has to go before the other two sources can
        // count.
        std::filesystem::remove(tree.path("SYSOP.BBS"));
        for (const auto& c : cases) {
                SCOPED_TRACE(c.recipient);
                // The index is set back for each case, so both posts are number 4. The first
                // post's text is still in the text file then; this test looks at the header alone.
                tree.write("MSG/MESSAGE.CTL", host_header(3));
                // SetUp has pointed PATH at EMPTY, so writing the file there puts it on the path.
                if (c.on_path)
                        tree.write("EMPTY/SYSOP.BBS", "1\n2\nPath Sysop\n");
                else
                        std::filesystem::remove(tree.path("EMPTY/SYSOP.BBS"));
                EXPECT_EQ(post(), std::nullopt);
                expect_header_at(tree.read("MSG/MESSAGE.CTL"), 128,
                                 host_header(3), 4, c.recipient);
        }
}

TEST_F(SysopReportTest, AMissingIndexDropsTheReport)
{
        // A text file is there, so the missing index is the one thing that can stop the post.
        tree.write("MSG/GTMSGS/00001.MES", "\x18SOM0\r\nold\r\n");
        const auto area = message_area();
        expect_not_posted(post(), area_name("MESSAGE.CTL"));
        EXPECT_EQ(message_area(), area);
        // A post does not make an index of its own.
        EXPECT_FALSE(tree.exists("MSG/MESSAGE.CTL"));
}

TEST_F(SysopReportTest, AMissingTextDirectoryDropsTheReport)
{
        std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
        // After 12 the text belongs to file 12 / 10 + 1 = 2. The index is sound here, so the
        // failure is put down to the text file that cannot be made.
        tree.write("MSG/MESSAGE.CTL", host_header(12));
        const auto area = message_area();
        expect_not_posted(post(), area_name("GTMSGS\\00002.MES"));
        EXPECT_EQ(message_area(), area);
}

// A text file made for a message whose header could not be written, and that
// could not be removed either, is left empty: the next post posts into it
// as into a new file.
TEST_F(SysopReportTest, ATextFileThatCannotBeRemovedIsLeftEmpty)
{
        // After 14 the text goes to 00002.MES at place 4. That file is absent at the start, so the
        // post makes it and has to remove it when the header fails.
        const std::string index = host_header(13, 5) + host_header(14);
        const auto start_area   = [&] {
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                tree.write("MSG/MESSAGE.CTL", index);
        };
        start_area();
        EXPECT_EQ(post(), std::nullopt);
        // The area after an undisturbed post, to compare with the area after a failed one and its
        // successor.
        const auto posted = message_area();

        start_area();
        std::optional<std::string> outcome;
        {
                // The faults last as long as this object, so the post after the block runs without
                // them.
                fakes::FakeFileIo io;
                // The text is the first append, the header the second.
                io.fail(Call::append, 2, 1, ENOSPC);
                io.fail(Call::unlink, 1, fakes::FakeFileIo::always, EACCES);
                outcome = post();
                // One attempt at removing is enough; the post does not keep trying.
                EXPECT_EQ(io.calls(Call::unlink), 1);
        }
        // The header's failure is what gets reported, although the text file could not be removed
        // either.
        expect_not_posted(outcome, area_name("MESSAGE.CTL"));
        EXPECT_EQ(tree.read("MSG/MESSAGE.CTL"), index);
        EXPECT_EQ(tree.read("MSG/GTMSGS/00002.MES"), "");

        EXPECT_EQ(post(), std::nullopt);
        // The left-over empty file makes no difference: the bytes are those of a post into a fresh
        // area.
        EXPECT_EQ(message_area(), posted);
}

TEST_F(SysopReportTest, AFailedTransferChangesNoFileOfTheArea)
{
        const std::string index    = host_header(13, 5) + host_header(14);
        const std::string old_text = "\x18SOM3\r\nold\r\n";
        const struct
        {
                const char* label;
                std::string index;
                const char* text_file;           // the message's text file
                // Where it is missing the post makes the file, and taking the post back means
                // removing it; where it exists, it means cutting it to its old length.
                std::optional<std::string> text; // its bytes; none: missing
                const char* faulty; // the file whose transfers go wrong
                // Texts, and headers behind a whole record, go out by append. Over an index
                // shorter than one record the header goes out by pwrite, and pread is how the
                // index is read.
                Call call;
                // Some bytes are then already in the file when the post fails, so there is
                // something to take back.
                bool short_first;  // one short transfer, then the failure
                const char* named; // the file shown, from the host path
        } cases[] = {
            // clang-format off
            {"text fails",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "00002.MES", Call::append, false, "MSG\\GTMSGS\\00002.MES"},
            {"text fails, new file",
             index, "MSG/GTMSGS/00002.MES", std::nullopt,
             "00002.MES", Call::append, false, "MSG\\GTMSGS\\00002.MES"},
            {"text short",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "00002.MES", Call::append, true, "MSG\\GTMSGS\\00002.MES"},
            {"text short, new file",
             index, "MSG/GTMSGS/00002.MES", std::nullopt,
             "00002.MES", Call::append, true, "MSG\\GTMSGS\\00002.MES"},
            {"header fails",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "MESSAGE.CTL", Call::append, false, "MSG\\MESSAGE.CTL"},
            {"header fails, new text file",
             index, "MSG/GTMSGS/00002.MES", std::nullopt,
             "MESSAGE.CTL", Call::append, false, "MSG\\MESSAGE.CTL"},
            {"header short",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "MESSAGE.CTL", Call::append, true, "MSG\\MESSAGE.CTL"},
            {"header short over a short index",
             std::string(50, '\x5A'), "MSG/GTMSGS/00001.MES", std::nullopt,
             "MESSAGE.CTL", Call::pwrite, true, "MSG\\MESSAGE.CTL"},
            {"index read fails",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "MESSAGE.CTL", Call::pread, false, "MSG\\MESSAGE.CTL"},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                reset_console();
                // Emptied for each case, as expect_not_posted wants a log without events.
                tree.write("VORNEKA/ROTAKEY.LOG", "", 0600);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                if (c.text)
                        tree.write(c.text_file, *c.text);
                tree.write("MSG/MESSAGE.CTL", c.index);
                const auto area = message_area();
                std::optional<std::string> outcome;
                {
                        fakes::FakeFileIo io;
                        // Calls on other files are not counted. The text's append comes before the
                        // header's, so without this the first append would always be the text's.
                        io.only_file(c.faulty);
                        // The first transfer moves 10 bytes and the second one fails, so a post
                        // that carries on after a short transfer runs into the fault.
                        if (c.short_first)
                                io.cut(c.call, 1, 10);
                        io.fail(c.call, c.short_first ? 2 : 1, 1, ENOSPC);
                        outcome = post();
                }
                // The index, the old text and the list of files are all as before; a text file
                // made for the message is gone again.
                EXPECT_EQ(message_area(), area);
                expect_not_posted(outcome, tree.state.host_path + c.named);
        }
}

// The message holds the lines this run wrote, whatever another start did to
// the report buffer meanwhile (emptied it, or wrote its own), and even when
// the buffer cannot be read.
TEST_F(SysopReportTest, TheMessageHoldsThisRunsLines)
{
        const struct
        {
                const char* label;
                // Written over the buffer after the run's lines went into it, as another start
                // would do.
                std::optional<std::string> buffer; // none: left as written
                bool unreadable;
        } cases[] = {
            {"as written", std::nullopt, false},
            {"emptied by a start", "", false},
            {"another run's lines", std::string(40, '\0') + " other", false},
            {"cannot be read", std::nullopt, true},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                // Each case posts as message 1 into a fresh 00001.MES, so all of them can expect
                // the same bytes.
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                tree.write("MSG/MESSAGE.CTL", host_header(0));
                if (c.buffer)
                        tree.write("VORNEKA/RKMSGLOG.TXT", *c.buffer, 0600);
                fakes::FakeFileIo io;
                io.only_file("RKMSGLOG.TXT");
                // Each read of the buffer fails, from the first on, so a post that needed the file
                // could not succeed.
                if (c.unreadable)
                        io.fail(Call::pread, 1, fakes::FakeFileIo::always);
                EXPECT_EQ(post(), std::nullopt);
                // The expected bytes are the same in all cases, since the report is passed to the
                // post as text.
                EXPECT_EQ(tree.read("MSG/GTMSGS/00001.MES"),
                          expected_message(0));
        }
}

// Every call of a post fails in turn, once, at each time the post makes it,
// and then with one more fault in what the failed post does to take itself
// back: the message area is left as found, or holds the whole message, and
// the outcome says which.
TEST_F(SysopReportTest, EveryFailingCallLeavesTheAreaWholeOrAsFound)
{
        // Without SYSOP.BBS the recipient is the default, whatever fails
        // in the search for it.
        std::filesystem::remove(tree.path("SYSOP.BBS"));
        const std::string index    = host_header(13, 5) + host_header(14);
        const std::string old_text = "\x18SOM3\r\nold\r\n";
        const struct
        {
                const char* label;
                std::string index;
                const char* text_file;
                // This decides what a failed rollback may leave: a file that was there is never
                // removed, while a made one may stay behind empty.
                std::optional<std::string> text; // none: missing
        } starts[] = {
            {"text file there", index, "MSG/GTMSGS/00002.MES", old_text},
            {"text file made", index, "MSG/GTMSGS/00002.MES", std::nullopt},
            {"index of one piece", std::string(50, '\x5A'),
             "MSG/GTMSGS/00001.MES", std::nullopt},
        };
        // The calls by which a failed post takes itself back: cutting a file, flushing it, writing
        // back bytes that were overwritten, and removing a file it made.
        constexpr Call rollback_calls[] = {Call::truncate, Call::sync,
                                           Call::pwrite, Call::unlink};
        using Counts = std::array<int, fakes::FakeFileIo::call_kinds>;
        for (const auto& start : starts) {
                SCOPED_TRACE(start.label);
                // Each run starts from the same area, as the one before may have posted its
                // message.
                const auto reset = [&] {
                        std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                        tree.make_dir("MSG/GTMSGS");
                        if (start.text)
                                tree.write(start.text_file, *start.text);
                        tree.write("MSG/MESSAGE.CTL", start.index);
                };
                // Posts with the faults given; the calls made, and whether
                // the outcome agrees with the area.
                const auto post_with = [&](const auto& faults,
                                           const auto& as_found,
                                           const auto& posted) {
                        reset();
                        // One count for each kind of call, indexed by the value of Call. The
                        // counts of one run bound the loops that choose the faults of the next.
                        Counts counts{};
                        std::optional<std::string> outcome;
                        {
                                // The block ends the faults before the area is read, and the
                                // counts are taken while the object still exists.
                                fakes::FakeFileIo io;
                                for (const auto& [call, nth] : faults)
                                        io.fail(call, nth);
                                outcome = post();
                                for (std::size_t k = 0; k < counts.size(); ++k)
                                        counts[k] =
                                            io.calls(static_cast<Call>(k));
                        }
                        // A copy, as it may be changed below. An outcome with a name asks for the
                        // area as found, one without a name for the whole message.
                        auto expected = outcome ? as_found : posted;
                        // A text file made for the message that cannot be
                        // removed again is left empty.
                        const bool unremoved = std::any_of(
                            faults.begin(), faults.end(), [&](const auto& f) {
                                    // The fault counts only if it was reached: with a fault on the
                                    // second unlink and one unlink made, nothing was left behind.
                                    return f.first == Call::unlink &&
                                           counts[static_cast<std::size_t>(
                                               Call::unlink)] >= f.second;
                            });
                        // Applies just where the post made the text file; the rest of the area
                        // must still be as found.
                        if (outcome && unremoved && !start.text)
                                expected[tree.path(start.text_file)] = "";
                        EXPECT_EQ(message_area(), expected);
                        if (outcome) {
                                // A failure is put down to one of the two files of the message.
                                // substr(11) drops MSG/GTMSGS/, which leaves a name such as
                                // 00002.MES.
                                EXPECT_TRUE(
                                    *outcome == area_name("MESSAGE.CTL") ||
                                    *outcome ==
                                        area_name("GTMSGS\\" +
                                                  std::string(start.text_file)
                                                      .substr(11)))
                                    << *outcome;
                        }
                        return std::pair{outcome.has_value(), counts};
                };
                using Faults = std::vector<std::pair<Call, int>>;
                // Two runs without faults come first: one for the area after a whole post, one for
                // how often it makes each kind of call.
                reset();
                const auto as_found = message_area();
                ASSERT_EQ(post(), std::nullopt);
                const auto posted = message_area();
                const auto [failed, counts] =
                    post_with(Faults{}, as_found, posted);
                ASSERT_FALSE(failed);
                for (std::size_t k = 0; k < counts.size(); ++k) {
                        // Faults count from 1, and n goes as far as the undisturbed post made the
                        // call.
                        for (int n = 1; n <= counts[k]; ++n) {
                                const Faults first{
                                    {static_cast<Call>(k), n}};
                                SCOPED_TRACE(testing::Message()
                                             << "call " << k << " #" << n);
                                const auto [first_failed, made] =
                                    post_with(first, as_found, posted);
                                // The post got over this fault and took nothing back, so there is
                                // no rollback in which a second fault could strike.
                                if (!first_failed)
                                        continue;
                                for (const Call again : rollback_calls) {
                                        const auto a =
                                            static_cast<std::size_t>(again);
                                        // These are the counts of the run with the first fault, so
                                        // they include the calls made while taking the post back.
                                        for (int m = 1; m <= made[a]; ++m) {
                                                // This pair is the first fault over again, which has
                                                // been tried already.
                                                if (a == k && m == n)
                                                        continue;
                                                SCOPED_TRACE(testing::Message()
                                                             << "and call " << a
                                                             << " #" << m);
                                                Faults both = first;
                                                both.emplace_back(again, m);
                                                // The result is not needed, since post_with itself
                                                // compares the outcome with the area.
                                                post_with(both, as_found,
                                                          posted);
                                        }
                                }
                        }
                }
        }
}

// The power goes at each flush of a post, or after its last call, with no
// fault or with one call failing before it (a failed flush lost, or kept
// by the disk all the same); then the next run's repair runs, itself
// under a power loss at each of its flushes, followed by the repair of the
// run after. Once a repair has run whole, the area holds no trace of the
// message, or the whole message under its one header, numbered after the
// host's last; a post that said it was posted is on the disk.
TEST_F(SysopReportTest, APowerLossAtEveryFlushLeavesTheAreaWholeOrAsFound)
{
        using fakes::FakeFileIo;
        // Without SYSOP.BBS the recipient is the default, whatever fails
        // in the search for it.
        std::filesystem::remove(tree.path("SYSOP.BBS"));
        const struct
        {
                const char* label;
                std::string index;
                const char* text_file;
                std::optional<std::string> text; // none: missing
                int place;                       // of the message posted
                // 256 is the end of the two headers there; 0 is for the piece of 50 bytes, which
                // the header overwrites.
                std::size_t header_at;
                // All zeros where the index holds no whole record.
                std::string last; // the header ours is built on
                std::uint16_t number;
        } starts[] = {
            {"text file there", host_header(13, 5) + host_header(14),
             "MSG/GTMSGS/00002.MES", "\x18SOM3\r\nold\r\n", 4, 256,
             host_header(14), 15},
            {"text file made", host_header(19, 5) + host_header(20),
             "MSG/GTMSGS/00003.MES", std::nullopt, 0, 256, host_header(20), 21},
            {"index of one piece", std::string(50, '\x5A'),
             "MSG/GTMSGS/00001.MES", std::nullopt, 0, 0, std::string(128, '\0'),
             1},
        };
        struct Fault
        {
                Call call;
                int nth;
        };
        for (const auto& start : starts) {
                SCOPED_TRACE(start.label);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                if (start.text)
                        tree.write(start.text_file, *start.text);
                tree.write("MSG/MESSAGE.CTL", start.index);
                const auto as_found = message_area();
                ASSERT_EQ(post(), std::nullopt);
                const auto posted = message_area();
                // The reference area is itself checked against literal bytes, as the comparisons
                // further down rely on it.
                EXPECT_EQ(tree.read(start.text_file),
                          start.text.value_or("") +
                              expected_message(start.place));
                expect_header_at(tree.read("MSG/MESSAGE.CTL"), start.header_at,
                                 start.last, start.number, "Sysop");

                // Posts from the area as found, the power going at the
                // flush `at` (after the last call: FakeFileIo::never); the
                // flushes the post asked for.
                const auto post_losing_power =
                    [&](const std::optional<Fault>& fault, unsigned kept,
                        int at) {
                            // The area is put back before the fake services exist, so this writing
                            // is neither counted nor lost.
                            put_message_area(as_found);
                            FakeFileIo io;
                            // With FakeFileIo::never the post runs to its end, and the power is
                            // cut below instead.
                            io.lose_power_at(at, kept);
                            if (fault)
                                    io.fail(fault->call, fault->nth);
                            const auto outcome = post();
                            const int flushes  = io.flushes();
                            if (at == FakeFileIo::never) {
                                    io.lose_power_now();
                                    // The power went after the post had reported success, so the
                                    // whole message must already have been flushed by then.
                                    if (!outcome) {
                                            EXPECT_EQ(message_area(), posted);
                                    }
                            }
                            // A flush number that the post does not reach would leave the power on
                            // and the round would prove nothing, so this guards the caller's
                            // range.
                            EXPECT_TRUE(io.power_lost());
                            return flushes;
                    };
                // The repairs after a power loss in a post.
                const auto repair_and_check = [&] {
                        // Kept so that each round of the loop repairs the same damage; a repair
                        // changes the area it works on.
                        const auto lost = message_area();
                        // At 0 the repair runs whole.
                        for (int at = 0;; ++at) {
                                SCOPED_TRACE(testing::Message()
                                             << "repair's flush " << at);
                                put_message_area(lost);
                                bool power_lost = false;
                                {
                                        FakeFileIo io;
                                        // Round 0 has no power loss, and round n loses it at the
                                        // repair's flush n.
                                        io.lose_power_at(
                                            at == 0 ? FakeFileIo::never : at);
                                        const auto repaired = named(
                                            repair_unfinished_post(config));
                                        power_lost = io.power_lost();
                                        // An undisturbed repair must succeed. One that lost power
                                        // may report anything, as its run is over.
                                        if (!power_lost) {
                                                EXPECT_EQ(repaired,
                                                          std::nullopt);
                                        }
                                }
                                // The fake services are gone here, so this repair runs whole on
                                // whatever the interrupted one left.
                                if (power_lost) {
                                        EXPECT_EQ(named(repair_unfinished_post(
                                                      config)),
                                                  std::nullopt);
                                }
                                const auto area = message_area();
                                // Both results are allowed because the power may go before or
                                // after the header is on the disk; anything between them is a
                                // failure.
                                EXPECT_TRUE(area == as_found || area == posted)
                                    << testing::PrintToString(area);
                                // The loop ends at the first flush number that the repair does not
                                // reach. Round 0 never loses power either, so it must not end the
                                // loop.
                                if (at > 0 && !power_lost)
                                        break;
                        }
                };

                // The first entry is the post without a fault, so plain power losses are covered
                // as well.
                std::vector<std::optional<Fault>> faults = {std::nullopt};
                {
                        put_message_area(as_found);
                        FakeFileIo io;
                        // Runs once without faults just to count the calls; each call made then
                        // becomes one fault to try.
                        ASSERT_EQ(post(), std::nullopt);
                        for (std::size_t k = 0; k < FakeFileIo::call_kinds; ++k)
                                for (int n = 1;
                                     n <= io.calls(static_cast<Call>(k)); ++n)
                                        faults.push_back(
                                            Fault{static_cast<Call>(k), n});
                }
                for (const auto& fault : faults) {
                        // Whether the disk kept the data of a failed flush is a question only for
                        // these faults.
                        const bool flush_fails =
                            fault && (fault->call == Call::sync ||
                                      fault->call == Call::sync_directory);
                        // 0U loses what a failed flush should have written, ~0U keeps it. Without
                        // a failing flush the second value is skipped.
                        for (const unsigned kept : {0U, ~0U}) {
                                if (kept != 0 && !flush_fails)
                                        continue;
                                SCOPED_TRACE(
                                    testing::Message()
                                    << "fault "
                                    << (fault ? static_cast<int>(fault->call)
                                              : -1)
                                    << " #" << (fault ? fault->nth : 0)
                                    << (kept ? ", kept" : ""));
                                // The power goes after the last call here, and the number of
                                // flushes returned sets the range of the loop below. It is counted
                                // with the fault in place, as a failing call changes how many
                                // flushes there are.
                                const int flushes = post_losing_power(
                                    fault, kept, FakeFileIo::never);
                                repair_and_check();
                                for (int at = 1; at <= flushes; ++at) {
                                        SCOPED_TRACE(testing::Message()
                                                     << "power lost at flush "
                                                     << at);
                                        // The return value is not needed, as the range is already
                                        // known.
                                        post_losing_power(fault, kept, at);
                                        repair_and_check();
                                }
                        }
                }
        }
}

// The text of a message of ours, as it lies in its text file.
std::string own_text(int place, const std::string& report)
{
        std::string bytes;
        for (const char c : message_text(place, report)) {
                // message_text ends its lines with LF alone, while the text file holds CR LF.
                if (c == '\n')
                        bytes += '\r';
                bytes += c;
        }
        return bytes;
}

// A text of ours at the place of the next message, with no header naming it,
// is cut off at the start of a run; every other text stays.
TEST_F(SysopReportTest, AnUnfinishedPostIsCutAndNothingElse)
{
        const std::string report = "   JOHN DOE Has Changed Password\n";
        // After 15 the next message goes to 00002.MES at place 5, so the start line with SOM5 is
        // where a cut-off post would begin.
        const std::string ours   = own_text(5, report); // message 16's
        const std::string host   = "\x18SOM4\r\nhost's text\r\n";
        // Puts our text far behind the start of the file, so it has to be found near the end.
        const std::string long_host =
            "\x18SOM4\r\n" + std::string(100'000, 'h') + "\r\n";
        // A text is cut only if it has our layout, the next message's place, nothing behind it and
        // a size within longest_message_bytes. How the text before it ends, with CR LF, LF, Ctrl-Z
        // or no line end, does not matter.
        const struct
        {
                const char* label;
                std::string before;
                std::string after; // none: cut to `before`
                bool cut;
        } cases[] = {
            {"after the host's text", host, ours, true},
            {"after a long text", long_host, ours, true},
            {"alone in its file", "", ours, true},
            {"ours, at another place", host, own_text(4, report), false},
            {"the host's own", host, "\x18SOM5\r\nhost\r\n", false},
            {"the host posted after it", host, ours + "\x18SOM6\r\nhost\r\n",
             false},
            {"ours, too long to be ours", host,
             own_text(5, std::string(longest_message_bytes, 'x')), false},
            {"after a text without a line end", "\x18SOM4\r\nhost", ours, true},
            {"after a Ctrl-Z", host + "\x1A", ours, true},
            {"after a lone LF", "\x18SOM4\nhost\n", ours, true},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                // Set for each case, so that the next message is 16 and no header names the text
                // at place 5.
                tree.write("MSG/MESSAGE.CTL", host_header(15));
                tree.write("MSG/GTMSGS/00002.MES", c.before + c.after);
                // A repair that finds nothing to cut is a success as well, so the outcome alone
                // does not tell whether it cut.
                EXPECT_EQ(named(repair_unfinished_post(config)), std::nullopt);
                // The cut falls exactly where ours began: neither the host's last line end nor a
                // Ctrl-Z goes with it.
                EXPECT_EQ(tree.read("MSG/GTMSGS/00002.MES"),
                          c.cut ? c.before : c.before + c.after);
        }
}

TEST_F(SysopReportTest, ARepairThatCannotBeDoneSaysWhichFile)
{
        const std::string host = "\x18SOM4\r\nhost's text\r\n";
        // A text that a repair would cut, so each case has work to do and can fail at it.
        const std::string text = host + own_text(5, "report\n");
        const std::string mes  = area_name("GTMSGS\\00002.MES");
        const struct
        {
                const char* label;
                bool index_there;
                const char* faulty;
                Call call;
                // 0 means no fault. A cut or a flush that fails once is got over, and the repair
                // still succeeds; a cut that fails each time leaves the text in place.
                int times;
                std::optional<std::string> outcome;
                bool cut;
        } cases[] = {
            {"no index", false, "", Call::open, 0, area_name("MESSAGE.CTL"),
             false},
            {"index not locked", true, "MESSAGE.CTL", Call::lock, 1,
             area_name("MESSAGE.CTL"), false},
            {"text not read", true, "00002.MES", Call::pread, 1, mes, false},
            {"cut fails once", true, "00002.MES", Call::truncate, 1,
             std::nullopt, true},
            {"flush fails once", true, "00002.MES", Call::sync, 1, std::nullopt,
             true},
            {"cut fails", true, "00002.MES", Call::truncate,
             fakes::FakeFileIo::always, mes, false},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                // Removed first, as the index of the case before would otherwise still be there
                // for one that wants none.
                std::filesystem::remove(tree.path("MSG/MESSAGE.CTL"));
                if (c.index_there)
                        tree.write("MSG/MESSAGE.CTL", host_header(15));
                tree.write("MSG/GTMSGS/00002.MES", text);
                std::optional<std::string> outcome;
                {
                        fakes::FakeFileIo io;
                        // The fault strikes the one file named, so a failing read of the text is
                        // not used up by the index.
                        io.only_file(c.faulty);
                        if (c.times != 0)
                                io.fail(c.call, 1, c.times);
                        outcome = named(repair_unfinished_post(config));
                }
                EXPECT_EQ(outcome, c.outcome);
                // When the repair gives up, the file has all its bytes, ours included, and a later
                // run can try again.
                EXPECT_EQ(tree.read("MSG/GTMSGS/00002.MES"),
                          c.cut ? host : text);
                EXPECT_TRUE(console.tones.empty());
        }
}

// A text file made for the first message of a file and left empty (a run
// ended between making it and writing the text), or holding our text
// without its header, is removed at the start of a run; an empty file at
// another place, or one with the host's text, stays.
TEST_F(SysopReportTest, AnEmptyTextFileOfTheNextMessageIsRemoved)
{
        const struct
        {
                const char* label;
                // 20 makes the next message the first of file 3, at place 0. 15 puts it at place 5
                // of file 2, a file that the message would not have made.
                std::uint16_t last;
                const char* text_file;
                std::string text;
                // Taking our text out of a file that holds nothing else leaves no reason for the
                // file, so it goes altogether.
                bool removed;
        } cases[] = {
            {"empty, for place 0", 20, "MSG/GTMSGS/00003.MES", "", true},
            {"empty, for place 5", 15, "MSG/GTMSGS/00002.MES", "", false},
            {"the host's text, for place 0", 20, "MSG/GTMSGS/00003.MES",
             "\x18SOM0\r\nhost\r\n", false},
            {"our text alone, for place 0", 20, "MSG/GTMSGS/00003.MES",
             own_text(0, "report\n"), true},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                tree.write("MSG/MESSAGE.CTL", host_header(c.last));
                tree.write(c.text_file, c.text);
                EXPECT_EQ(named(repair_unfinished_post(config)), std::nullopt);
                EXPECT_EQ(tree.exists(c.text_file), !c.removed);
                // Reading is possible just for a file that stayed; its bytes must not have been
                // touched.
                if (!c.removed) {
                        EXPECT_EQ(tree.read(c.text_file), c.text);
                }
        }
        // One that cannot be removed is named.
        tree.write("MSG/GTMSGS/00003.MES", "");
        tree.write("MSG/MESSAGE.CTL", host_header(20));
        fakes::FakeFileIo io;
        // Each attempt at removing fails, so the repair cannot finish and has to name the file.
        io.fail(Call::unlink, 1, fakes::FakeFileIo::always, EACCES);
        EXPECT_EQ(named(repair_unfinished_post(config)),
                  area_name("GTMSGS\\00003.MES"));
        EXPECT_TRUE(tree.exists("MSG/GTMSGS/00003.MES"));
}

// A post meets a text of ours left without its header where its own goes
// (another run ended between the two): it cuts it off, then posts.
TEST_F(SysopReportTest, APostCutsAnUnfinishedPostFirst)
{
        const std::string host = "\x18SOM3\r\nold\r\n";
        tree.write("MSG/MESSAGE.CTL", host_header(14));
        tree.write("MSG/GTMSGS/00002.MES", host);
        // A post into a sound area gives the bytes to compare with.
        ASSERT_EQ(post(), std::nullopt);
        const auto posted = message_area();

        tree.write("MSG/MESSAGE.CTL", host_header(14));
        // After 14 the next place is 4, so the left-over text carries the same start line as the
        // one about to be written.
        tree.write("MSG/GTMSGS/00002.MES", host + own_text(4, "cut off\n"));
        EXPECT_EQ(post(), std::nullopt);
        // Equal to the undisturbed post, so nothing of the cut-off text is left and there is no
        // second start line for place 4.
        EXPECT_EQ(message_area(), posted);
}

// A report buffer file that fails, at its open or at a write, costs that
// file: the message is posted from the run's own lines, and the log has no
// line of a message not written.
TEST_F(SysopReportTest, TheMessageIsPostedWhateverTheBufferFileDoes)
{
        const struct
        {
                const char* label;
                // Runs after the old buffer file is removed and before the buffer is opened again,
                // so it decides what the open meets.
                std::function<void()> set_up;
                std::optional<Call> fails; // on the buffer file, every time
        } cases[] = {
            {"refused at the open", [] {}, Call::open},
            {"every write fails (full disk)", [] {}, Call::pwrite},
            {"a FIFO",
             [&] {
                     ASSERT_EQ(
                         ::mkfifo(tree.path("VORNEKA/RKMSGLOG.TXT").c_str(),
                                  0600),
                         0);
             },
             std::nullopt},
            {"a symbolic link",
             [&] {
                     // The file behind the link must keep its text, so opening the buffer may not
                     // follow the link and write there.
                     tree.write("ELSEWHERE.TXT", "kept");
                     std::filesystem::create_symlink(
                         tree.path("ELSEWHERE.TXT"),
                         tree.path("VORNEKA/RKMSGLOG.TXT"));
             },
             std::nullopt},
            {"no VORNEKA folder",
             [&] {
                     std::filesystem::remove(tree.path("VORNEKA/RKMSGLOG.TXT"));
                     // Renamed and not removed, because the activity log in it is read again
                     // below.
                     std::filesystem::rename(tree.path("VORNEKA"),
                                             tree.path("KEPT"));
             },
             std::nullopt},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                reset_console();
                tree.write("MSG/MESSAGE.CTL", host_header(0));
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                // SetUp has already made this file; without removing it, mkfifo and create_symlink
                // would find the name taken.
                std::filesystem::remove(tree.path("VORNEKA/RKMSGLOG.TXT"));
                c.set_up();
                {
                        fakes::FakeFileIo io;
                        // Keeps the fault away from the message area, whose post must succeed.
                        io.only_file("RKMSGLOG.TXT");
                        if (c.fails)
                                io.fail(*c.fails, 1, fakes::FakeFileIo::always,
                                        ENOSPC);
                        // Opens the buffer anew under the fault. The lines are then written again,
                        // which must fill report_text even if the file takes none of them.
                        open_report_buffer(tree.state);
                        write_report_lines();
                }
                // Put back before log_events reads ROTAKEY.LOG by its path.
                if (tree.exists("KEPT"))
                        std::filesystem::rename(tree.path("KEPT"),
                                                tree.path("VORNEKA"));
                // Empty in each case, whether the open was refused or a later write failed: a
                // buffer that has failed once is given up.
                EXPECT_FALSE(tree.state.report_buffer.file);
                EXPECT_EQ(post(), std::nullopt);
                EXPECT_EQ(tree.read("MSG/GTMSGS/00001.MES"),
                          expected_message(0));
                expect_header_at(tree.read("MSG/MESSAGE.CTL"), 128,
                                 host_header(0), 1, "Jane Sysop");
                EXPECT_TRUE(log_events().empty());
                // Holds for the symbolic link case alone, as the file is removed at the end of
                // each round.
                if (tree.exists("ELSEWHERE.TXT")) {
                        EXPECT_EQ(tree.read("ELSEWHERE.TXT"), "kept");
                }
                std::filesystem::remove(tree.path("ELSEWHERE.TXT"));
        }
}

// The file services of a host that posts messages of its own while ours is
// posted, without taking our lock: from the `nth` call of the kind `when`
// on the file `name` on, just before each call, the host posts its next
// message: it appends the message's text to the text file 00002.MES and its
// header to MESSAGE.CTL.
class HostPostsMeanwhile : public fakes::FakeFileIo
{
public:
        // An empty text stands for a host whose header alone arrives at that moment.
        struct Post
        {
                std::string text;
                std::string header;
        };

        HostPostsMeanwhile(const fakes::HostTree& tree, Call when,
                           std::string name, int nth, std::vector<Post> posts)
            : tree_(tree), when_(when), name_(std::move(name)), nth_(nth),
              posts_(std::move(posts))
        {
        }

        // The host posts first and the call goes through after it, so the call already sees the
        // host's bytes.
        int open(const std::string& path, int flags, mode_t mode) override
        {
                meet(Call::open, path);
                return FakeFileIo::open(path, flags, mode);
        }

        int fstat(int fd, struct stat& info) override
        {
                // fstat gets just a descriptor, so the file's name is read from its link under
                // /proc/self/fd.
                char target[4096];
                const std::string link = "/proc/self/fd/" + std::to_string(fd);
                const ssize_t length =
                    ::readlink(link.c_str(), target, sizeof target);
                // readlink writes no terminator, so the length has to be passed on. A failure
                // gives -1, which becomes 0 and an empty path that matches no file.
                meet(Call::fstat,
                     std::string(target, static_cast<std::size_t>(
                                             std::max<ssize_t>(length, 0))));
                return FakeFileIo::fstat(fd, info);
        }

private:
        void meet(Call call, const std::string& path)
        {
                // The order of the tests matters: seen_ goes up only for the right call on the
                // right file. With nth 3 and two posts, the third and fourth such calls each bring
                // one, and later ones none.
                if (call != when_ ||
                    std::filesystem::path(path).filename() != name_ ||
                    ++seen_ < nth_ || posted_ == posts_.size())
                        return;
                const Post& post = posts_[posted_++];
                // Text first and header second, the same order as in a post of ours.
                append("MSG/GTMSGS/00002.MES", post.text);
                append("MSG/MESSAGE.CTL", post.header);
        }

        void append(const std::string& relative, const std::string& bytes)
        {
                // Goes through stdio and not through the services overridden here, so the host's
                // own writing does not set off another post.
                std::FILE* file =
                    std::fopen(tree_.path(relative).c_str(), "ab");
                ASSERT_NE(file, nullptr);
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
        }

        // Held by reference, so the tree must outlive this object.
        const fakes::HostTree& tree_;
        Call when_;
        std::string name_;
        int nth_;
        std::vector<Post> posts_;
        // Counts the matching calls until the posts are due, and goes on from there.
        int seen_           = 0;
        // The index of the next post to make; at posts_.size() the host is done.
        std::size_t posted_ = 0;
};

// Our header goes where MESSAGE.CTL ends once our text is on disk, never
// over one of the host's: a message the host posted meanwhile keeps its
// header, and ours is posted again after it, its place in the text file and
// its number agreeing.
TEST_F(SysopReportTest, AMessageTheHostPostsMeanwhileKeepsItsHeader)
{
        // The index ends at 14 and this is the text at place 3, so our first try goes to place 4
        // of 00002.MES.
        const std::string old_text  = "\x18SOM3\r\nold\r\n";
        const std::string host_text = "\x18SOM4\r\nthe host's message 15\r\n";
        const std::string index     = host_header(13, 5) + host_header(14);
        const std::string host_15   = host_header(15, 9);
        const std::string host_16   = host_header(16, 11);
        const std::string host_17   = host_header(17, 13);
        // MESSAGE.CTL is examined twice as it is opened and locked; the
        // third look is the one after our text is on disk.
        constexpr int after_our_text = 3;
        using Post                   = HostPostsMeanwhile::Post;
        // If the host takes number 15, ours becomes 16, and its text must move from place 4 to
        // place 5 to agree.
        const struct
        {
                const char* label;
                Call when;
                const char* name;
                int nth;
                std::vector<Post> posts;
                // Our text appears at most once here, so a try that came to nothing must have been
                // cut off again before the next.
                std::string text;  // the text file afterwards
                std::string index; // MESSAGE.CTL afterwards, ours aside
                // With a host header arriving at every try the post gives up and takes its text
                // out. With the host's text behind ours it also fails, but ours stays, since a cut
                // would take the host's text too.
                std::optional<std::uint16_t> ours; // our number; none: failed
        } cases[] = {
            {"before ours is begun",
             Call::open,
             "00002.MES",
             1,
             {{host_text, host_15}},
             old_text + host_text + expected_message(5),
             index + host_15,
             16},
            {"a header, after our text",
             Call::fstat,
             "MESSAGE.CTL",
             after_our_text,
             {{"", host_15}},
             old_text + expected_message(5),
             index + host_15,
             16},
            // MESSAGE.CTL is opened a second time to append our header.
            {"a header, just before ours",
             Call::open,
             "MESSAGE.CTL",
             2,
             {{"", host_15}},
             old_text + expected_message(5),
             index + host_15,
             16},
            {"one at every try",
             Call::fstat,
             "MESSAGE.CTL",
             after_our_text,
             {{"", host_15}, {"", host_16}, {"", host_17}},
             old_text,
             index + host_15 + host_16 + host_17,
             std::nullopt},
            // Ours cannot be taken out from under the host's text.
            {"its text after ours",
             Call::fstat,
             "MESSAGE.CTL",
             after_our_text,
             {{host_text, host_15}},
             old_text + expected_message(4) + host_text,
             index + host_15,
             std::nullopt},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                tree.write("MSG/GTMSGS/00002.MES", old_text);
                tree.write("MSG/MESSAGE.CTL", index);
                std::optional<std::string> outcome;
                {
                        // Stands in for the file services during the post alone; the checks below
                        // read the tree after it is gone.
                        HostPostsMeanwhile host(tree, c.when, c.name, c.nth,
                                                c.posts);
                        outcome = post();
                }
                const std::string ctl = tree.read("MSG/MESSAGE.CTL");
                EXPECT_EQ(tree.read("MSG/GTMSGS/00002.MES"), c.text);
                // Keeps substr below within the index if headers were lost.
                ASSERT_GE(ctl.size(), c.index.size());
                // The host's headers stand in the order they came, with none overwritten by ours.
                EXPECT_EQ(ctl.substr(0, c.index.size()), c.index);
                if (c.ours) {
                        EXPECT_EQ(outcome, std::nullopt);
                        EXPECT_EQ(ctl.size(), c.index.size() + 128);
                        // In each case that succeeds, the host's last header is number 15, so ours
                        // is built on that one and not on the 14 that the post first read.
                        expect_header_at(ctl, c.index.size(), host_15, *c.ours,
                                         "Jane Sysop");
                } else {
                        // The index is named even where it is the text file that could not be
                        // restored.
                        EXPECT_EQ(outcome, area_name("MESSAGE.CTL"));
                        // No header of ours was added, whole or in part.
                        EXPECT_EQ(ctl.size(), c.index.size());
                }
        }
}

} // namespace
