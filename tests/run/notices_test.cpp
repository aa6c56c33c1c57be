/*
 * Checks the notice windows on the sysop's screen and the fatal-stop traces that go with them,
 * down to single cells, tones and waits. A notice is chosen by a code and may carry a text; it
 * draws a framed window, may sound a falling sweep and puts the same words on one standard-error
 * line. Notices that end the run leave the window standing without a wait, while warnings are
 * followed by a pause. The traces go to the activity log and the report buffer, which have to be
 * opened on the run state first, or nothing is written.
 */
#include "run/notices.h"

#include "fakes/fake_environment.h"
#include "fakes/fake_sysop_console.h"
#include "fakes/host_tree.h"
#include "platform/process/environment.h"
#include "run/logs.h"
#include "run/run_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>

namespace {

// The notice of `code`: the warning for the log file and its pause, the
// stop for the rest.
void notice(RunState& state, const char* text, int code)
{
        // warn_log_failed leaves its pause owed, so it is taken here to let the table treat this
        // notice like the others. stop_cannot_open is handed an empty string in place of a null
        // text.
        if (code == NOTICE_LOG_FAILED) {
                warn_log_failed(state, text, std::nullopt);
                take_notice_pause(state);
        } else if (code == NOTICE_CANNOT_OPEN)
                EXPECT_EQ(stop_cannot_open(state, text != nullptr ? text : "",
                                           std::nullopt),
                          ExitCode::cannot_open);
        else
                show_notice(*state.console, text, code);
}

// Text columns of the notice: screen columns 6 to 76.
std::string notice_row(int first, const std::string& visible)
{
        // The 71 characters stand for screen columns 6 to 76, so column 28 is index 22. An empty
        // text gives a blank row whatever the column.
        std::string row(71, ' ');
        if (!visible.empty())
                row.replace(static_cast<std::size_t>(first - 6), visible.size(),
                            visible);
        return row;
}

struct NoticeLine
{
        int first; // screen column of the first visible character
        std::string visible;
        std::uint8_t attr; // of that character
};

struct NoticeCase
{
        int code;
        const char* text;
        NoticeLine rows[4]; // screen rows 11 to 14
        // The sweep starts at 800 Hz and falls by this step as long as the pitch is above the step
        // itself.
        int tone_step;      // 0: no tone
        // The test uses whether this is set: a notice with an exit code is expected to return
        // without a pause, one without it to wait 6500 ms.
        std::optional<int> exit_code;
};

// The high digit of an attribute is the background, here red, and the low digit the character: F
// is white, E is yellow.
constexpr std::uint8_t white  = 0x4F;
constexpr std::uint8_t yellow = 0x4E;
// A blank row still has its attribute checked at column 6, so the window colour must reach it.
const NoticeLine none{6, "", white};

TEST(Notice, LinesTonesAndEnd)
{
        // A text of n characters starts at column 6 + 35 - (n - 1) / 2, in whole numbers: "JOHN
        // SMITH" has 10, so 41 - 4 = 37. In the no-user notice a leading "//R" is not shown and
        // changes the colour to 0x4C, yet it counts for the centring: "//RJOHN" has 7, so JOHN
        // starts at 41 - 3 = 38. In the cannot-open notice the same characters are plain text.
        const NoticeCase cases[] = {
            {NOTICE_FIRST_CALL,
             "JOHN SMITH",  {{28, "Today Is The First Call For", white},
              {37, "JOHN SMITH", yellow},
              {28, "No Need To Change Passwords", white},
              none},
             0,   0           },
            {NOTICE_NO_GTPATH,
             "IGNORED",     {none,
              {28, "GTPATH Environment Variable", white},
              {34, "Has Not Been Set", white},
              none},
             50,  1           },
            {NOTICE_CANNOT_OPEN,
             "//RX.DAT",    {none,
              {35, "Unable To Open", yellow},
              {38, "//RX.DAT", white},
              none},
             75,  2           },
            {NOTICE_NO_USER,
             "//RJOHN",     {none,
              {24, "Unable To Locate USER.CTL Entry For", yellow},
              {38, "JOHN", 0x4C},
              none},
             100, 3           },
            {NOTICE_LOG_FAILED,
             "C:\\LOG.TXT", {{29, "Unable To Rotakey Log File", yellow},
              {37, "C:\\LOG.TXT", white},
              {21, "Logging Will Not Be Activated This Session", yellow},
              none},
             75,  std::nullopt},
            {NOTICE_NO_HISTORY,
             "JOHN SMITH",  {none,
              {23, "Unable To Locate ROTAKEY.CTL Entry For", yellow},
              {37, "JOHN SMITH", white},
              none},
             100, 6           },
        };
        RunState state;
        for (const NoticeCase& c : cases) {
                SCOPED_TRACE(c.code);
                fakes::FakeSysopConsole console;
                // The state outlives the console of each case, so its pointer has to be renewed
                // before the notice is shown.
                state.console = &console.told;
                notice(state, c.text, c.code);
                // Left on the screen after the end.
                for (int i = 0; i < 4; ++i) {
                        const NoticeLine& line = c.rows[i];
                        SCOPED_TRACE(line.visible);
                        EXPECT_EQ(console.row_text(11 + i, 6, 76),
                                  notice_row(line.first, line.visible));
                        EXPECT_EQ(console.screen.at(line.first, 11 + i).attr,
                                  line.attr);
                }
                std::vector<int> tones;
                // A step of 75 gives 800, 725 and so on down to 125, ten tones; the next value,
                // 50, is no longer above the step. A step of 0 means no sweep and would otherwise
                // never end the loop.
                for (int hertz = 800; c.tone_step != 0 && hertz > c.tone_step;
                     hertz -= c.tone_step)
                        tones.push_back(hertz);
                EXPECT_EQ(console.tones, tones);
                EXPECT_EQ(console.silences, c.tone_step != 0 ? 1 : 0);
                const long pause = c.exit_code ? 0 : 6500;
                EXPECT_EQ(console.delayed_ms,
                          50 * static_cast<long>(tones.size()) + pause);
        }
}

// The rows joined by one blank, codes left out, for standard error.
// The window's words on one line; a file on a drive that no setting maps
// (a bare name lies in the host path) names the setting as well.
TEST(Notice, OneLineForAHostThatDoesNotSeeTheScreen)
{
        const std::string unmapped =
            "; drive C: is not mapped: set ROTAKEY_DRIVE_C";
        // clang-format off
        const struct
        {
                int code;
                const char* text;
                bool drive_c_mapped;
                std::string line;
        } cases[] = {
            {NOTICE_CANNOT_OPEN, "/dev/ttyS1",  true,
             "Unable To Open /dev/ttyS1"},
            {NOTICE_CANNOT_OPEN, "//RX.DAT",    true, "Unable To Open //RX.DAT"},
            {NOTICE_NO_USER,     "//RJOHN",     true,
             "Unable To Locate USER.CTL Entry For JOHN"},
            {NOTICE_NO_GTPATH,   nullptr,       true,
             "GTPATH Environment Variable Has Not Been Set"},
            {NOTICE_FIRST_CALL,  "JOHN SMITH",  true,
             "Today Is The First Call For JOHN SMITH No Need To Change "
             "Passwords"},
            {NOTICE_LOG_FAILED,  "C:\\LOG.TXT", true,
             "Unable To Rotakey Log File C:\\LOG.TXT Logging Will Not Be "
             "Activated This Session"},
            {NOTICE_LOG_FAILED,  "c:\\LOG.TXT", false,
             "Unable To Rotakey Log File c:\\LOG.TXT Logging Will Not Be "
             "Activated This Session" + unmapped},
            {NOTICE_CANNOT_OPEN, "C:\\GT\\USER.CTL", false,
             "Unable To Open C:\\GT\\USER.CTL" + unmapped},
            {NOTICE_CANNOT_OPEN, "ROTAKEY.CTL", false,
             "Unable To Open ROTAKEY.CTL" + unmapped},
            {NOTICE_CANNOT_OPEN, "ROTAKEY.CTL", true,
             "Unable To Open ROTAKEY.CTL"},
            {NOTICE_CANNOT_OPEN, "/dev/ttyS1",  false,
             "Unable To Open /dev/ttyS1"},
            {NOTICE_NO_USER,     "JOHN",        false,
             "Unable To Locate USER.CTL Entry For JOHN"},
        };
        // clang-format on
        RunState state;
        // The bare name ROTAKEY.CTL lies on drive C: through this path and so gets the hint as
        // well. A lower-case "c:" is named as drive C too. /dev/ttyS1 has no drive, and JOHN is a
        // user and not a file, so neither gets a hint.
        state.host_path = "C:\\GT\\";
        for (const auto& c : cases) {
                SCOPED_TRACE(c.line);
                // Each case needs an environment of its own: unmapped cases follow mapped ones,
                // and a setting left over would hide their hint.
                fakes::FakeEnvironment environment;
                if (c.drive_c_mapped)
                        platform::set_env("ROTAKEY_DRIVE_C", "/srv/bbs");
                fakes::FakeSysopConsole console;
                state.console = &console.told;
                notice(state, c.text, c.code);
                EXPECT_EQ(console.stderr_lines,
                          std::vector<std::string>{c.line});
                // The setting is named below the screen too, for a sysop
                // who reads the window.
                const bool hint = c.line.find(unmapped) != std::string::npos;
                EXPECT_EQ(console.after_screen_lines,
                          hint ? std::vector<std::string>{c.line}
                               : std::vector<std::string>{});
        }
}

// Both logs of a start-up fail: each notice is on the screen for half of
// one pause, and the caller waits once.
TEST(Notice, TwoLogNoticesShareOnePause)
{
        // What the notice window showed during each wait.
        struct WatchedConsole : fakes::FakeSysopConsole
        {
                void delay(int milliseconds) override
                {
                        // The window is read at the time of the wait, since the second notice
                        // overwrites the first. Row 12 is where a log notice shows the file's
                        // name.
                        FakeSysopConsole::delay(milliseconds);
                        shown.emplace_back(row_text(12, 6, 76), milliseconds);
                }
                std::vector<std::pair<std::string, int>> shown;
        } console;
        RunState state;
        state.console = &console.told;
        // This call owes 6500 ms. The next one first waits half of that, 3250 ms, with this window
        // still up, then draws its own; take_notice_pause waits the other half.
        warn_log_failed(state, "C:\\GT\\VORNEKA\\RKMSGLOG.TXT", std::nullopt);
        warn_log_failed(state, "C:\\GT\\VORNEKA\\ROTAKEY.LOG", std::nullopt);
        take_notice_pause(state);
        take_notice_pause(state); // nothing more is owed
        std::vector<std::pair<std::string, int>> pauses;
        // Tones last 50 ms each and are waits too, so they are filtered out to leave the reading
        // pauses.
        for (const auto& [row, ms] : console.shown)
                if (ms > 50)
                        pauses.emplace_back(row, ms);
        EXPECT_EQ(pauses,
                  (std::vector<std::pair<std::string, int>>{
                      {notice_row(29, "C:\\GT\\VORNEKA\\RKMSGLOG.TXT"), 3250},
                      {notice_row(29, "C:\\GT\\VORNEKA\\ROTAKEY.LOG"),  3250}
        }));
        // Two sweeps of ten 50 ms tones and one shared pause: 1000 + 6500 ms, not two pauses.
        EXPECT_EQ(console.delayed_ms, 2 * 500 + 6500);
        EXPECT_EQ(console.stderr_lines.size(), 2u) << "both are told";
}

TEST(Notice, SweepLengths)
{
        // With steps of 50, 75 and 100 the sweeps end at the last value above the step: 800 - 14 *
        // 50 = 100, 800 - 9 * 75 = 125 and 800 - 6 * 100 = 200.
        const struct
        {
                int code;
                std::size_t tones;
                int last;
        } cases[] = {
            {NOTICE_NO_GTPATH,   15, 100},
            {NOTICE_CANNOT_OPEN, 10, 125},
            {NOTICE_NO_USER,     7,  200},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.code);
                fakes::FakeSysopConsole console;
                show_notice(console.told, "X", c.code);
                ASSERT_EQ(console.tones.size(), c.tones);
                EXPECT_EQ(console.tones.front(), 800);
                EXPECT_EQ(console.tones.back(), c.last);
        }
}

TEST(Notice, WindowWithGreyShadow)
{
        fakes::FakeSysopConsole console;
        // A known character and colour in every cell makes it visible which cells the window
        // replaces, which it merely recolours and which it leaves alone.
        for (auto& cell : console.screen.cells)
                cell = {'x', 0x1E};
        show_notice(console.told, nullptr, NOTICE_NO_GTPATH);
        EXPECT_EQ(console.screen.at(5, 10), (platform::Cell{0xDA, white}));
        EXPECT_EQ(console.screen.at(77, 15), (platform::Cell{0xD9, white}));
        EXPECT_EQ(console.screen.at(6, 11), (platform::Cell{' ', white}));
        // The grey shadow keeps the characters underneath.
        EXPECT_EQ(console.screen.at(78, 10), (platform::Cell{'x', 0x1E}));
        // The frame spans columns 5 to 77 and rows 10 to 15. The shadow lies to its right and
        // below, starting one row lower, and sets the attribute to 0x07. On row 16 it is found
        // from column 14 to column 78, with the cells on either side untouched.
        EXPECT_EQ(console.screen.at(78, 11), (platform::Cell{'x', 0x07}));
        EXPECT_EQ(console.screen.at(79, 15), (platform::Cell{'x', 0x07}));
        EXPECT_EQ(console.screen.at(13, 16), (platform::Cell{'x', 0x1E}));
        EXPECT_EQ(console.screen.at(14, 16), (platform::Cell{'x', 0x07}));
        EXPECT_EQ(console.screen.at(78, 16), (platform::Cell{'x', 0x07}));
        EXPECT_EQ(console.screen.at(79, 16), (platform::Cell{'x', 0x1E}));
}

TEST(Notice, MonochromeIsWhiteOnBlack)
{
        fakes::FakeSysopConsole console;
        // Mode 7 is the monochrome text mode of the PC BIOS. Frame, heading and text row must then
        // share one attribute, where the colour window would use white and yellow on red.
        console.mode = 7;
        show_notice(console.told, nullptr, NOTICE_NO_USER);
        EXPECT_EQ(console.screen.at(5, 10).attr, 0x0F);
        EXPECT_EQ(console.screen.at(24, 12).attr, 0x0F);
        EXPECT_EQ(console.screen.at(40, 13).attr, 0x0F);
}

TEST(Notice, LongNameIsCutAtTheFrame)
{
        fakes::FakeSysopConsole console;
        std::string name;
        // The letters run through the alphabet, so a text that was shifted by a few columns and
        // not cut at its end would not match.
        for (int i = 0; i < 80; ++i)
                name += static_cast<char>('A' + i % 26);
        show_notice(console.told, name.c_str(), NOTICE_CANNOT_OPEN);
        EXPECT_EQ(console.row_text(13, 6, 76), name.substr(0, 71));
        // The nine characters that do not fit must not spill over: column 77 still holds the
        // frame's vertical line.
        EXPECT_EQ(console.screen.at(77, 13).ch, 0xB3);
}

TEST(Notice, NoTextLeavesItsRowBlank)
{
        // NOTICE_NO_GTPATH is left out because its window has no row for a text.
        for (int code : {NOTICE_FIRST_CALL, NOTICE_CANNOT_OPEN, NOTICE_NO_USER,
                         NOTICE_LOG_FAILED, NOTICE_NO_HISTORY}) {
                SCOPED_TRACE(code);
                fakes::FakeSysopConsole console;
                RunState state;
                state.console = &console.told;
                notice(state, nullptr, code);
                // These two notices have a heading on row 11 and one more line after the text,
                // which puts the text on row 12; in the others it follows a heading on row 12.
                const int text_row =
                    code == NOTICE_FIRST_CALL || code == NOTICE_LOG_FAILED ? 12
                                                                           : 13;
                EXPECT_EQ(console.row_text(text_row, 6, 76), notice_row(6, ""));
        }
}

// The activity log and the report buffer of a start-up, in a host tree.
class FatalStop : public ::testing::Test
{
protected:
        void SetUp() override
        {
                // The folder and the console have to be in place before the two opens, which
                // create their files in the one and report failures to the other.
                tree.make_dir("VORNEKA");
                tree.state.console = &console.told;
                open_report_buffer(tree.state);
                open_activity_log(tree.state, tree.state.host_path +
                                                  "VORNEKA\\ROTAKEY.LOG");
        }
        // The last line of the activity log, its time stamp replaced by T.
        std::string last_event() const
        {
                const std::string log = tree.read("VORNEKA/ROTAKEY.LOG");
                const std::size_t end = log.rfind("\r\n");
                // The search starts before the final CR LF to find the one that ends the line
                // above. If there is none, the log has a single line, which begins at 0.
                const std::size_t begin =
                    log.rfind("\r\n", end - 1) == std::string::npos
                        ? 0
                        : log.rfind("\r\n", end - 1) + 2;
                const std::string line = log.substr(begin, end + 2 - begin);
                // The pattern takes in the two blanks after the time and the replacement puts one
                // back, so an event reads "T " and its text. The year may have two or three
                // digits, as 2026 is written 126.
                static const std::regex stamp(
                    R"(^\d{1,2}-\d\d-\d{2,3} \d\d:\d\d  )");
                return std::regex_replace(line, stamp, "T ");
        }
        std::string report() const { return tree.read("VORNEKA/RKMSGLOG.TXT"); }

        fakes::FakeSysopConsole console;
        fakes::HostTree tree;
};

TEST_F(FatalStop, CannotOpenTracesAndGivesCode2)
{
        EXPECT_EQ(
            fatal_cannot_open(tree.state, "C:\\GT\\USER.CTL", std::nullopt),
            ExitCode::cannot_open);
        EXPECT_EQ(last_event(),
                  "T *ERROR* Unable To Open C:\\GT\\USER.CTL\r\n");
        // Each report line adds its own leading blank, hence the " \r\n" for an empty line and the
        // two blanks before "Unable". The closing line has no line end.
        EXPECT_EQ(report(), " \r\n Rotakey Detected A Fatal Error\r\n\r\n"
                            "  Unable To Open C:\\GT\\USER.CTL\r\n\r\n"
                            " \r\n     Sincerely,\r\n\r\n     Rotakey 1.00");
        EXPECT_EQ(console.row_text(13, 6, 76),
                  notice_row(35, "C:\\GT\\USER.CTL"));
        EXPECT_EQ(console.tones.size(), 10u);
}

TEST_F(FatalStop, CannotLocateTrace)
{
        fatal_trace_cannot_locate(tree.state, "JOHN SMITH", "USER.CTL");
        EXPECT_EQ(last_event(),
                  "T *ERROR* Unable To Locate JOHN SMITH in USER.CTL\r\n");
        EXPECT_EQ(report(), " \r\n Rotakey Detected A Fatal Error\r\n\r\n"
                            "  Unable To Locate JOHN SMITH in USER.CTL\r\n\r\n"
                            " \r\n     Sincerely,\r\n\r\n     Rotakey 1.00");
        // The trace writes to the two files alone; showing the notice is a separate step, unlike
        // in fatal_cannot_open, which does both.
        EXPECT_TRUE(console.tones.empty()) << "the trace shows nothing";
}

TEST_F(FatalStop, CallerGoneLogsAndGivesCode4)
{
        EXPECT_EQ(caller_gone(tree.state, "*ERROR* Line Dropped"),
                  ExitCode::caller_gone);
        EXPECT_EQ(last_event(), "T *ERROR* Line Dropped\r\n");
        // A caller who is gone leaves one line in the activity log and nothing in the report.
        EXPECT_EQ(report(), "");
}

// A report that cannot be posted: the red window with the file's name, five
// falling tones, the standard-error line, the pause, two log lines, and the
// run goes on.
TEST_F(FatalStop, AReportNotPostedIsToldAndTheRunGoesOn)
{
        const std::string name = "C:\\GT\\MSGS\\MESSAGE.CTL";
        warn_report_not_posted(tree.state, name, std::nullopt);
        // The window kit's centring: the first character is not counted, the
        // odd blank goes to the left.
        const auto centred = [](const std::string& text) {
                // For the 14 characters of "Unable To Open" this gives 35 - 6 = 29 blanks, so the
                // text starts at screen column 35. The sizes are unsigned, so a text longer than
                // the 71 columns would wrap around in the padding below.
                const std::size_t left = 70 / 2 - (text.size() - 1) / 2;
                return std::string(left, ' ') + text +
                       std::string(71 - left - text.size(), ' ');
        };
        EXPECT_EQ(console.row_text(10, 5, 77),
                  "\xDA" + std::string(71, '\xC4') + "\xBF");
        EXPECT_EQ(console.row_text(11, 6, 76), std::string(71, ' '));
        EXPECT_EQ(console.row_text(12, 6, 76), centred("Unable To Open"));
        EXPECT_EQ(console.row_text(13, 6, 76), centred(name));
        EXPECT_EQ(console.screen.at(40, 12).attr, yellow);
        EXPECT_EQ(console.screen.at(40, 13).attr, white);
        EXPECT_EQ(console.tones, (std::vector<int>{400, 325, 250, 175, 100}));
        EXPECT_EQ(console.silences, 1);
        // The sweep here starts at 400 Hz and has five tones of 50 ms, and the pause is waited out
        // inside the call: 250 + 6500 ms.
        EXPECT_EQ(console.delayed_ms, 5 * 50 + 6500);
        EXPECT_EQ(console.stderr_lines,
                  std::vector<std::string>{"Unable To Open " + name});
        const std::string log = tree.read("VORNEKA/ROTAKEY.LOG");
        // Without the leading ^ the pattern matches the stamp of each line, as the whole log is
        // compared here and not its last line alone.
        static const std::regex stamp(R"(\d{1,2}-\d\d-\d{2,3} \d\d:\d\d  )");
        EXPECT_EQ(std::regex_replace(log, stamp, "T "),
                  "T Rotakey Log Started\r\n"
                  "T *ERROR* Unable To Open " +
                      name +
                      "\r\n"
                      "T         No Message Log Written\r\n");
        EXPECT_EQ(report(), "") << "the report is the run's, not the notice's";
}

// The folder exists but neither stream was opened, so the traces must not create the files
// themselves.
TEST(FatalStopWithoutLogs, WritesNothing)
{
        fakes::FakeSysopConsole console;
        fakes::HostTree tree;
        tree.state.console = &console.told;
        tree.make_dir("VORNEKA");
        fatal_trace_cannot_open(tree.state, "USER.CTL");
        fatal_trace_cannot_locate(tree.state, "JOHN", "USER.CTL");
        EXPECT_FALSE(tree.exists("VORNEKA/RKMSGLOG.TXT"));
        EXPECT_FALSE(tree.exists("VORNEKA/ROTAKEY.LOG"));
}

} // namespace
