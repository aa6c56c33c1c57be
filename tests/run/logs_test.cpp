/*
 * Checks the run's two text streams, an activity log that is appended to and a report buffer that
 * is emptied on opening, against files in a host tree with a fake clock, a fake sysop console and
 * injected file faults. A test opens a stream on the run state, writes lines, then reads back the
 * file, the run's report text and what the console was told. A stream that was not opened writes
 * nothing, and one that fails shows a notice while the run goes on. The files hold CR LF where the
 * texts handed to the calls hold LF.
 */
#include "run/logs.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_file_io.h"
#include "fakes/fake_sysop_console.h"
#include "fakes/host_tree.h"
#include "run/notices.h"
#include "run/run_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

// Months count from 1, so 3 is printed as "3". The year is an offset from 1900: 126 stands for
// 2026. The two zeros fill fields that do not appear in a log line.
platform::LocalTime at(int year_since_1900, int month, int day, int hour,
                       int minute)
{
        return {year_since_1900, month, day, hour, minute, 0, 0};
}

// The month is printed without padding, while day, hour and minute take two digits. The year
// offset is printed whole and not reduced to two digits, so 2000 gives "100". An empty text still
// leaves the two blanks that follow the time.
TEST(LogLine, FixedDates)
{
        const struct
        {
                platform::LocalTime when;
                const char* text;
                std::string line;
        } cases[] = {
            {at(93,  3,  7,  9,  5),  "Rotakey Log Started",
             "3-07-93 09:05  Rotakey Log Started\n"                                },
            {at(93,  7,  3,  14, 5),  "x",                   "7-03-93 14:05  x\n"  },
            {at(100, 12, 31, 23, 59), "x",                   "12-31-100 23:59  x\n"},
            {at(101, 1,  1,  0,  0),  "x",                   "1-01-101 00:00  x\n" },
            {at(126, 10, 25, 8,  0),  "",                    "10-25-126 08:00  \n" },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.line);
                EXPECT_EQ(log_line(c.when, c.text), c.line);
        }
}

class Logs : public ::testing::Test
{
protected:
        // The console is declared before the tree, so it is built first and destroyed last; the
        // pointer set here stays valid as long as the state that holds it.
        Logs() { tree.state.console = &console.told; }

        std::string log_name() const
        {
                // The parts are joined without a separator, so host_path has to end in a
                // backslash. log() reads the same file under its host name with a forward slash.
                return tree.state.host_path + "VORNEKA\\ROTAKEY.LOG";
        }
        std::string log() const { return tree.read("VORNEKA/ROTAKEY.LOG"); }
        std::string report() const { return tree.read("VORNEKA/RKMSGLOG.TXT"); }
        // The line log_event writes at the clock's time.
        std::string line_of_now(const std::string& text) const
        {
                // The expected stamp is computed after the event was written, so both must read
                // the same minute. The fake clock sees to that; with the real one a test could
                // straddle a minute.
                std::string line = log_line(
                    platform::local_time(platform::wall_clock_now()), text);
                line.pop_back(); // its LF, which the file holds as CR LF
                return line + "\r\n";
        }

        fakes::FakeClock clock{1'798'000'000}; // December 2026
        fakes::FakeSysopConsole console;
        fakes::HostTree tree;
};

TEST_F(Logs, NewLogStartsWithTheStartLine)
{
        tree.make_dir("VORNEKA");
        open_activity_log(tree.state, log_name());
        log_event(tree.state, "%s Changed Password %s to %s", "JOHN SMITH",
                  "OLD", "NEW");

        EXPECT_TRUE(tree.state.activity_log.file);
        const std::string text      = log();
        // The + 2 steps over the CR LF, so that each of the two lines is compared with its own
        // line end.
        const std::size_t first_end = text.find("\r\n") + 2;
        EXPECT_EQ(text.substr(0, first_end),
                  line_of_now("Rotakey Log Started"));
        EXPECT_EQ(text.substr(first_end),
                  line_of_now("JOHN SMITH Changed Password OLD to NEW"));
        // The mask leaves only the permission bits. The log names old and new passwords in plain
        // text, so group and others must have no access.
        EXPECT_EQ(tree.mode_of("VORNEKA/ROTAKEY.LOG") & 0777, 0600u);
}

TEST_F(Logs, ExistingLogIsAppendedToWithoutAStartLine)
{
        tree.write("VORNEKA/ROTAKEY.LOG", "old line\r\n");
        open_activity_log(tree.state, log_name());
        log_event(tree.state, "*ERROR* Unable To Open %s", "USER.CTL");

        const std::string text = log();
        // This check has to be fatal: "old line" and its CR LF make 10 characters, and substr(10)
        // below would throw on a shorter log.
        ASSERT_EQ(text.substr(0, 10), "old line\r\n");
        EXPECT_EQ(text.substr(10),
                  line_of_now("*ERROR* Unable To Open USER.CTL"));
}

TEST_F(Logs, MissingLogDirectoryShowsTheNoticeAndGoesOn)
{
        const std::string name = tree.state.host_path + "NODIR\\ROTAKEY.LOG";
        open_activity_log(tree.state, name);
        EXPECT_FALSE(tree.state.activity_log.file);
        EXPECT_EQ(console.row_text(11, 29, 54), "Unable To Rotakey Log File");
        EXPECT_NE(console.row_text(12).find(name), std::string::npos);
        // Ten tones of 50 ms make up the 500 ms below. The 6500 ms of reading time are not waited
        // out by the open itself but stay owed until take_notice_pause.
        EXPECT_EQ(console.tones.size(), 10u);
        EXPECT_EQ(console.delayed_ms, 500) << "the pause is owed";
        take_notice_pause(tree.state);
        EXPECT_EQ(console.delayed_ms, 500 + 6500);

        // After the failed open the log is off, so an event is dropped without another try at
        // creating the file or its folder.
        log_event(tree.state, "nothing");
        EXPECT_FALSE(tree.exists("NODIR"));
}

TEST_F(Logs, ReportBufferIsEmptiedAndTakesBlankLedTexts)
{
        // Opening empties the old report, where the activity log would keep it. report_line puts
        // one blank before each text, so the three blanks before the name become four. The blank
        // comes once per call, not once per line: the empty line made by "\n\n" has none.
        tree.write("VORNEKA/RKMSGLOG.TXT", "last run's report", 0600);
        open_report_buffer(tree.state);
        EXPECT_TRUE(tree.state.report_buffer.file);
        EXPECT_EQ(report(), "");

        report_line(tree.state, "abc\n");
        report_line(tree.state, "   %s Has Changed Password From %s to %s\n\n",
                    "JOHN", "A", "B");
        report_line(tree.state, "Rotakey 1.00");
        EXPECT_EQ(report(), " abc\r\n    JOHN Has Changed Password From A to "
                            "B\r\n\r\n Rotakey 1.00");
}

// The run's report text holds what report_line wrote into it, as the
// buffer holds it but with LF line ends; what another start does to the
// file does not reach it.
TEST_F(Logs, TheRunKeepsItsOwnReportText)
{
        tree.make_dir("VORNEKA");
        open_report_buffer(tree.state);
        std::string text;
        report_line(tree.state, text, "abc\n");
        tree.write("VORNEKA/RKMSGLOG.TXT", "",
                   0600); // another start empties it
        report_line(tree.state, text, "%s", "Rotakey 1.00");
        EXPECT_EQ(text, " abc\n Rotakey 1.00");
        // A blank and "Rotakey 1.00" make 13 characters. Just this tail is compared; what stands
        // before it, once the file was emptied from outside, is left open.
        EXPECT_EQ(report().substr(report().size() - 13), " Rotakey 1.00");
}

// A report line that cannot be written costs the buffer file, not the
// report: the run's text keeps every line, from which the report is posted.
TEST_F(Logs, AFailedReportLineCostsTheBufferFileOnly)
{
        tree.make_dir("VORNEKA");
        open_report_buffer(tree.state);
        std::string text;
        report_line(tree.state, text, "kept\n");
        {
                // The fault lasts as long as io does, so the line "after" below meets working file
                // calls again. That it is still missing from the file shows that the buffer stays
                // closed after one failure, while report_on and the run's text carry on.
                fakes::FakeFileIo io;
                io.fail(fakes::FakeFileIo::Call::pwrite, 1, 1, ENOSPC);
                report_line(tree.state, text, "lost\n");
        }
        EXPECT_FALSE(tree.state.report_buffer.file);
        EXPECT_TRUE(tree.state.report_on);
        EXPECT_NE(console.row_text(12).find("RKMSGLOG.TXT"), std::string::npos);
        report_line(tree.state, text, "after\n");
        EXPECT_EQ(text, " kept\n lost\n after\n");
        EXPECT_EQ(report(), " kept\r\n");
}

TEST_F(Logs, NewReportBufferIsPrivate)
{
        tree.make_dir("VORNEKA");
        open_report_buffer(tree.state);
        EXPECT_TRUE(tree.state.report_buffer.file);
        EXPECT_TRUE(tree.exists("VORNEKA/RKMSGLOG.TXT"));
        EXPECT_EQ(tree.mode_of("VORNEKA/RKMSGLOG.TXT") & 0777, 0600u);
}

// A buffer file that cannot be opened is told to the sysop and left as it
// is; the report goes on from the run's text. A symbolic link in its place
// is not followed (emptying it would empty the file it points to), and the
// host learns why from standard error.
TEST_F(Logs, ABufferFileThatCannotBeOpenedCostsThatFileOnly)
{
        const std::string name = tree.state.host_path + "VORNEKA\\RKMSGLOG.TXT";
        const std::string link_line =
            name + " is a symbolic link and is not followed";
        enum class Kind { no_folder, refused, fifo, link_to_file, dangling };
        const struct
        {
                const char* label;
                Kind kind;
                int open_error; // 0: no fault
                bool link;
        } cases[] = {
            {"no VORNEKA folder",   Kind::no_folder,    0,      false},
            {"refused (read-only)", Kind::refused,      EACCES, false},
            {"a FIFO",              Kind::fifo,         0,      false},
            {"a link to a file",    Kind::link_to_file, 0,      true },
            {"a link to nothing",   Kind::dangling,     0,      true },
        };
        // The lambda must return void for ASSERT_EQ to compile, and a failure there leaves the
        // lambda only, not the test.
        const auto set_up = [&](Kind kind) {
                const std::string buffer = tree.path("VORNEKA/RKMSGLOG.TXT");
                if (kind != Kind::no_folder)
                        tree.make_dir("VORNEKA");
                if (kind == Kind::refused)
                        tree.write("VORNEKA/RKMSGLOG.TXT", "old", 0400);
                if (kind == Kind::fifo) {
                        ASSERT_EQ(::mkfifo(buffer.c_str(), 0600), 0);
                }
                if (kind == Kind::link_to_file) {
                        tree.write("OTHER.TXT", "the sysop's own file");
                        std::filesystem::create_symlink(tree.path("OTHER.TXT"),
                                                        buffer);
                }
                if (kind == Kind::dangling)
                        std::filesystem::create_symlink(
                            tree.path("MISSING.TXT"), buffer);
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                // The cases share one tree and one console, so the traces of the previous case
                // have to go first. remove_all deletes a link and not its target, which is why
                // OTHER.TXT is removed separately.
                std::filesystem::remove_all(tree.path("VORNEKA"));
                std::filesystem::remove(tree.path("OTHER.TXT"));
                platform::clear_screen(console.screen, 0x07);
                console.delayed_ms = 0;
                console.stderr_lines.clear();
                set_up(c.kind);
                {
                        fakes::FakeFileIo io;
                        io.only_file("RKMSGLOG.TXT");
                        // The 0400 mode would not stop a process that runs as root, so the refusal
                        // is injected as an open error too.
                        if (c.open_error != 0)
                                io.fail(fakes::FakeFileIo::Call::open, 1,
                                        fakes::FakeFileIo::always,
                                        c.open_error);
                        open_report_buffer(tree.state);
                }
                EXPECT_FALSE(tree.state.report_buffer.file);
                EXPECT_TRUE(tree.state.report_on);
                EXPECT_NE(console.row_text(12).find("RKMSGLOG.TXT"),
                          std::string::npos);
                // The pause must be taken in each round. Left owed, it would run into the next
                // case's notice and upset the 7000 ms expected there.
                take_notice_pause(tree.state);
                EXPECT_EQ(console.delayed_ms, 500 + 6500);
                // The link line is counted instead of comparing the whole output, because the
                // notice puts a line of its own on standard error.
                EXPECT_EQ(std::count(console.stderr_lines.begin(),
                                     console.stderr_lines.end(), link_line),
                          c.link ? 1 : 0);
                std::string text;
                report_line(tree.state, text, "kept\n");
                EXPECT_EQ(text, " kept\n");
                if (c.link) {
                        EXPECT_TRUE(std::filesystem::is_symlink(
                            tree.path("VORNEKA/RKMSGLOG.TXT")));
                        // An open that may create files would make the missing target if it
                        // followed the dangling link.
                        EXPECT_FALSE(tree.exists("MISSING.TXT"));
                }
                if (tree.exists("OTHER.TXT")) {
                        EXPECT_EQ(tree.read("OTHER.TXT"),
                                  "the sysop's own file");
                }
                if (c.open_error != 0) {
                        EXPECT_EQ(tree.read("VORNEKA/RKMSGLOG.TXT"), "old");
                }
        }
}

// Neither open function is called, so even the run's text stays empty. This differs from a failed
// open, after which the text still grows. The folder exists, so its absence cannot be what keeps
// the files away.
TEST_F(Logs, DisabledStreamsWriteNothing)
{
        tree.make_dir("VORNEKA");
        std::string text;
        report_line(tree.state, text, "abc\n");
        log_event(tree.state, "abc");
        EXPECT_EQ(text, "");
        EXPECT_FALSE(tree.exists("VORNEKA/RKMSGLOG.TXT"));
        EXPECT_FALSE(tree.exists("VORNEKA/ROTAKEY.LOG"));
}

TEST_F(Logs, LongTextsAreNotCut)
{
        tree.make_dir("VORNEKA");
        open_report_buffer(tree.state);
        open_activity_log(tree.state, log_name());
        const std::string name(30, 'N');
        const std::string old_password(20, 'O');
        const std::string new_password(20, 'P');
        const std::string file(250, 'F');

        report_line(tree.state, "   %s Has Changed Password From %s to %s\n\n",
                    name.c_str(), old_password.c_str(), new_password.c_str());
        report_line(tree.state, " Unable To Open %s\n\n", file.c_str());
        EXPECT_EQ(report(), "    " + name + " Has Changed Password From " +
                                old_password + " to " + new_password +
                                "\r\n\r\n  Unable To Open " + file +
                                "\r\n\r\n");

        log_event(tree.state, "*ERROR* Unable To Open %s", file.c_str());
        const std::string text = log();
        // The search text starts with the two blanks that end the time stamp and stops at the CR
        // LF, so all 250 characters must have arrived.
        EXPECT_NE(text.find("  *ERROR* Unable To Open " + file + "\r\n"),
                  std::string::npos);
}

// The log has to exist beforehand. A new one gets its start line during the open, and the append
// fault would then strike there and not at log_event.
TEST_F(Logs, FailedWriteIsToldOnceAndEndsTheLog)
{
        // A log that takes the open but no byte, as on a full disk.
        tree.write("VORNEKA/ROTAKEY.LOG", "");
        fakes::FakeFileIo io;
        io.fail(fakes::FakeFileIo::Call::append, 1, fakes::FakeFileIo::always,
                ENOSPC);
        open_activity_log(tree.state, log_name());
        EXPECT_TRUE(tree.state.activity_log.file);
        EXPECT_TRUE(console.tones.empty()) << "it exists: no start line";

        log_event(tree.state, "lost");
        EXPECT_FALSE(tree.state.activity_log.file);
        EXPECT_NE(console.row_text(12).find("ROTAKEY.LOG"), std::string::npos);
        EXPECT_EQ(console.tones.size(), 10u);
        log_event(tree.state, "also lost");
        // Still ten tones: the first failure closed the log, so the second event tries no write
        // and shows no second notice.
        EXPECT_EQ(console.tones.size(), 10u);
}

} // namespace
