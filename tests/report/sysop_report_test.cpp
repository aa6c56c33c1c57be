#include "report/sysop_report.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_console.h"
#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "report/message_header.h"
#include "report/sysop_name.h"
#include "services/logs.h"
#include "services/run_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using Call = fakes::FakeFileIo::Call;

// A header of the host with every byte distinct, numbered `number`.
std::string host_header(std::uint16_t number, std::uint8_t seed = 1)
{
        std::string bytes(128, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(seed + i);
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
        put(3, std::string("Rotakey", 8));
        put(34, recipient.size() < 31 ? recipient + '\0' : recipient);
        put(65, std::string("Rotakey Report", 15));
        put(105, std::string(2, '\0'));
        put(96, std::string(date) + '\0');
        put(107, std::string(time) + '\0');
        b[113] = static_cast<char>(t.weekday);
        put(114, std::string("\0\0\x03\0\x01\0", 6));
        put(120, std::string(8, '\0'));
        return b;
}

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
        return "\x18SOM" + std::to_string(place) + "\r\n\r\n" + box + "\r\n" +
               report_bytes + "\r\n";
}

class SysopReportTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
                platform::set_env("PATH", tree.path("EMPTY"));
                tree.make_dir("EMPTY");
                tree.make_dir("VORNEKA");
                tree.write("VORNEKA/ROTAKEY.LOG", "", 0600);
                open_activity_log(run_state.host_path + "VORNEKA\\ROTAKEY.LOG");
                open_report_buffer();
                ASSERT_TRUE(run_state.log_enabled);
                ASSERT_TRUE(run_state.report_enabled);
                report_line("\n   %s Has Changed Password From %s to %s\n\n",
                            "JOHN DOE", "********", "********");
                report_line("\n     Sincerely,\n\n    ");
                report_line("Rotakey 1.00");
                tree.make_dir("MSG/GTMSGS");
                platform::set_field_text(config.message_area_path,
                                         run_state.host_path + "MSG\\");
                tree.write("SYSOP.BBS", "GT\r\nline two\r\nJane Sysop\r\n");
        }

        void post() { post_sysop_report(config); }

        void expect_header_at(const std::string& ctl, std::size_t offset,
                              const std::string& last, std::uint16_t number,
                              const std::string& recipient) const
        {
                ASSERT_GE(ctl.size(), offset + 128);
                EXPECT_EQ(ctl.substr(offset, 128),
                          expected_header(last, number, recipient,
                                          platform::local_time(
                                              platform::wall_clock_now())));
        }

        // Every file of the message area with its bytes.
        std::map<std::string, std::string> message_area() const
        {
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
                        const bool stamped =
                            std::sscanf(line.c_str(), "%d-%d-%d %d:%d%n",
                                        &month, &day, &year, &hour, &minute,
                                        &stamp) == 5 &&
                            line.compare(stamp, 2, "  ") == 0 &&
                            line.back() == '\r';
                        if (stamped)
                                events.push_back(line.substr(
                                    stamp + 2, line.size() - stamp - 3));
                        else
                                ADD_FAILURE() << "log line: " << line;
                }
                return events;
        }

        // The failure window, its tones and pause, and the two log lines.
        void expect_not_posted(const std::string& dos_name) const
        {
                // The window kit's centring: the first character is not
                // counted, the odd blank goes to the left.
                const auto centred = [](const std::string& text) {
                        const std::size_t left = 70 / 2 - (text.size() - 1) / 2;
                        return std::string(left, ' ') + text +
                               std::string(71 - left - text.size(), ' ');
                };
                EXPECT_EQ(console.row_text(10, 5, 77),
                          "\xDA" + std::string(71, '\xC4') + "\xBF");
                EXPECT_EQ(console.row_text(11, 6, 76), std::string(71, ' '));
                EXPECT_EQ(console.row_text(12, 6, 76),
                          centred("Unable To Open"));
                EXPECT_EQ(console.row_text(13, 6, 76), centred(dos_name));
                EXPECT_EQ(console.screen.at(40, 12).attr, 0x4E);
                EXPECT_EQ(console.screen.at(40, 13).attr, 0x4F);
                EXPECT_EQ(console.tones,
                          (std::vector<int>{400, 325, 250, 175, 100}));
                EXPECT_EQ(console.silences, 1);
                EXPECT_EQ(console.delayed_ms, 5 * 50 + 6500);
                EXPECT_EQ(log_events(),
                          (std::vector<std::string>{
                              "*ERROR* Unable To Open " + dos_name,
                              "        No Message Log Written"}));
        }

        void reset_console()
        {
                platform::clear_screen(console.screen, 0x07);
                console.tones.clear();
                console.silences   = 0;
                console.delayed_ms = 0;
        }

        std::string area_name(const std::string& relative) const
        {
                return run_state.host_path + "MSG\\" + relative;
        }

        fakes::FakeClock clock{1'798'000'000}; // December 2026
        fakes::FakeEnvironment environment;
        fakes::FakeConsole console;
        fakes::HostTree tree;
        ConfigRecord config;
};

TEST_F(SysopReportTest, PostsTheMessageAndItsHeader)
{
        const struct
        {
                std::uint16_t last;
                const char* text_file;
                int place;
                std::uint16_t number;
                std::string old_text; // already in the text file
        } cases[] = {
            {0,     "MSG/GTMSGS/00001.MES", 0, 1,  ""                       },
            {19,    "MSG/GTMSGS/00002.MES", 9, 20, "\x18SOM8\r\n\r\nold\r\n"},
            {20,    "MSG/GTMSGS/00003.MES", 0, 21, ""                       },
            {65535, "MSG/GTMSGS/06554.MES", 5, 0,  "\x18SOM4\r\nold\r\n"    },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.last);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                if (!c.old_text.empty())
                        tree.write(c.text_file, c.old_text);
                const std::string older = host_header(c.last - 1, 7);
                const std::string last  = host_header(c.last);
                tree.write("MSG/MESSAGE.CTL", older + last);
                post();
                EXPECT_EQ(tree.read(c.text_file),
                          c.old_text + expected_message(c.place));
                const std::string ctl = tree.read("MSG/MESSAGE.CTL");
                EXPECT_EQ(ctl.size(), 3u * 128);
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
        for (const std::size_t length : {0, 1, 50, 127}) {
                SCOPED_TRACE(length);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                tree.write("MSG/MESSAGE.CTL", std::string(length, '\x5A'));
                post();
                const std::string ctl = tree.read("MSG/MESSAGE.CTL");
                EXPECT_EQ(ctl.size(), 128u);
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
        tree.write("MSG/MESSAGE.CTL", "xyz" + last);
        post();
        const std::string ctl = tree.read("MSG/MESSAGE.CTL");
        EXPECT_EQ(ctl.size(), 3u + 256);
        expect_header_at(ctl, 131, last, 42, "Jane Sysop");
        EXPECT_EQ(tree.read("MSG/GTMSGS/00005.MES"), expected_message(1));
}

TEST(SysopName, FoundWhereDosWouldLook)
{
        const struct
        {
                const char* where; // "" none, or the directory of SYSOP.BBS
                std::string bytes;
                std::string name;
        } cases[] = {
            {"HOST", "a\r\nb\r\nHost Sysop\r\nrest\r\n", "Host Sysop"},
            {"PATH", "a\nb\nPath Sysop\n", "Path Sysop"},
            {"CWD", "a\nb\nHere Sysop", "Here Sysop"},
            {"BB", "a\r\nb\r\nBB Sysop\r\n", "BB Sysop"},
            {"", "", "Sysop"},
            {"HOST", "a\nb\n" + std::string(40, 'L') + "\n",
             std::string(31, 'L')},
            {"HOST", "only one line\n", ""},
            {"HOST", "a\nb\nx", "x"},
            {"HOST", "a\nb\nCut\x1Aoff\n", "Cut"},
        };
        const fakes::FakeEnvironment environment;
        const auto saved_cwd = std::filesystem::current_path();
        for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.where) + ": " + c.bytes);
                fakes::HostTree tree;
                tree.make_dir("HOST");
                tree.make_dir("PATH");
                tree.make_dir("CWD");
                tree.make_dir("BB");
                run_state.host_path = tree.dir() + "/HOST\\";
                run_state.bb_dir    = tree.dir() + "/BB\\";
                platform::set_env("PATH", "/nonexistent:" + tree.path("PATH"));
                std::filesystem::current_path(tree.path("CWD"));
                if (*c.where != '\0')
                        tree.write(std::string(c.where) + "/SYSOP.BBS",
                                   c.bytes);
                EXPECT_EQ(find_sysop_name(), c.name);
                std::filesystem::current_path(saved_cwd);
        }
}

TEST(SysopName, TheHostPathComesFirstThenThePathThenBbDir)
{
        const fakes::FakeEnvironment environment;
        fakes::HostTree tree;
        tree.write("HOST/SYSOP.BBS", "\n\nHost\n");
        tree.write("PATH/SYSOP.BBS", "\n\nPath\n");
        tree.write("BB/SYSOP.BBS", "\n\nBB\n");
        run_state.host_path = tree.dir() + "/HOST\\";
        run_state.bb_dir    = tree.dir() + "/BB\\";
        platform::set_env("PATH", tree.path("PATH"));
        EXPECT_EQ(find_sysop_name(), "Host");
        std::filesystem::remove(tree.path("HOST/SYSOP.BBS"));
        EXPECT_EQ(find_sysop_name(), "Path");
        std::filesystem::remove(tree.path("PATH/SYSOP.BBS"));
        EXPECT_EQ(find_sysop_name(), "BB");
        run_state.bb_dir.reset();
        EXPECT_EQ(find_sysop_name(), "Sysop");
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
        std::filesystem::remove(tree.path("SYSOP.BBS"));
        for (const auto& c : cases) {
                SCOPED_TRACE(c.recipient);
                tree.write("MSG/MESSAGE.CTL", host_header(3));
                if (c.on_path)
                        tree.write("EMPTY/SYSOP.BBS", "1\n2\nPath Sysop\n");
                else
                        std::filesystem::remove(tree.path("EMPTY/SYSOP.BBS"));
                post();
                expect_header_at(tree.read("MSG/MESSAGE.CTL"), 128,
                                 host_header(3), 4, c.recipient);
        }
}

TEST_F(SysopReportTest, ReportOffTouchesNothing)
{
        tree.write("MSG/MESSAGE.CTL", host_header(5));
        run_state.report_enabled = 0;
        const auto area          = message_area();
        post();
        EXPECT_EQ(message_area(), area);
        EXPECT_TRUE(console.tones.empty());
        EXPECT_EQ(console.delayed_ms, 0);
        EXPECT_TRUE(log_events().empty());
}

TEST_F(SysopReportTest, AMissingIndexDropsTheReport)
{
        tree.write("MSG/GTMSGS/00001.MES", "\x18SOM0\r\nold\r\n");
        const auto area = message_area();
        post();
        expect_not_posted(area_name("MESSAGE.CTL"));
        EXPECT_EQ(message_area(), area);
        EXPECT_FALSE(tree.exists("MSG/MESSAGE.CTL"));
}

TEST_F(SysopReportTest, AMissingTextDirectoryDropsTheReport)
{
        std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
        tree.write("MSG/MESSAGE.CTL", host_header(12));
        const auto area = message_area();
        post();
        expect_not_posted(area_name("GTMSGS\\00002.MES"));
        EXPECT_EQ(message_area(), area);
}

// A text file made for a message whose header could not be written, and that
// could not be removed either, holds our text alone: the next post cuts it
// off and posts as into an empty file.
TEST_F(SysopReportTest, ATextThatCouldNotBeRemovedIsCutByTheNextPost)
{
        const std::string index = host_header(13, 5) + host_header(14);
        const auto start_area   = [&] {
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                tree.write("MSG/MESSAGE.CTL", index);
        };
        start_area();
        post();
        const auto posted = message_area();

        start_area();
        {
                fakes::FakeFileIo io;
                io.fail(Call::pwrite, 1, 1, ENOSPC); // the header
                io.fail(Call::unlink, 1, fakes::FakeFileIo::always, EACCES);
                post();
                EXPECT_EQ(io.calls(Call::unlink), 1);
        }
        expect_not_posted(area_name("MESSAGE.CTL"));
        EXPECT_EQ(tree.read("MSG/MESSAGE.CTL"), index);
        ASSERT_NE(tree.read("MSG/GTMSGS/00002.MES"), ""); // the piece

        reset_console();
        post();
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
                std::optional<std::string> text; // its bytes; none: missing
                const char* faulty; // the file whose transfers go wrong
                Call call;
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
             "MESSAGE.CTL", Call::pwrite, false, "MSG\\MESSAGE.CTL"},
            {"header fails, new text file",
             index, "MSG/GTMSGS/00002.MES", std::nullopt,
             "MESSAGE.CTL", Call::pwrite, false, "MSG\\MESSAGE.CTL"},
            {"header short",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "MESSAGE.CTL", Call::pwrite, true, "MSG\\MESSAGE.CTL"},
            {"header short over a short index",
             std::string(50, '\x5A'), "MSG/GTMSGS/00001.MES", std::nullopt,
             "MESSAGE.CTL", Call::pwrite, true, "MSG\\MESSAGE.CTL"},
            {"index read fails",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "MESSAGE.CTL", Call::pread, false, "MSG\\MESSAGE.CTL"},
            {"report buffer read fails",
             index, "MSG/GTMSGS/00002.MES", old_text,
             "RKMSGLOG.TXT", Call::pread, false, "VORNEKA\\RKMSGLOG.TXT"},
        };
        // clang-format on
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                reset_console();
                tree.write("VORNEKA/ROTAKEY.LOG", "", 0600);
                std::filesystem::remove_all(tree.path("MSG/GTMSGS"));
                tree.make_dir("MSG/GTMSGS");
                if (c.text)
                        tree.write(c.text_file, *c.text);
                tree.write("MSG/MESSAGE.CTL", c.index);
                const auto area = message_area();
                {
                        fakes::FakeFileIo io;
                        io.only_file(c.faulty);
                        if (c.short_first)
                                io.cut(c.call, 1, 10);
                        io.fail(c.call, c.short_first ? 2 : 1, 1, ENOSPC);
                        post();
                }
                EXPECT_EQ(message_area(), area);
                expect_not_posted(run_state.host_path + c.named);
        }
}

} // namespace
