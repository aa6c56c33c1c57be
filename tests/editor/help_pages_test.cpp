/*
 * Opens help pages on a fake console and checks the text, centring and colours they leave on its
 * screen, and that a key brings the old screen back. The content tests go through show_and_stop:
 * no key is queued, so show_help gives back the reason its wait ended and the page is still there
 * to read. The last test queues keys instead and looks at what show_help restores and how many
 * keys it takes.
 */
#include "editor/help_pages.h"

#include "fakes/fake_console.h"
#include "run/run_state.h"
#include "run/sysop_key.h"
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The seven inside rows as they read on the screen (codes taken out).
struct Page
{
        // The number handed to show_help. 0 and 10, on either side of the pages with text, stand
        // for an empty box.
        int field;
        // Top to bottom, screen rows 6 to 12.
        std::array<const char*, 7> rows;
};

// The comparison is exact inside each row, so spelling, capitals and double spaces have to match
// the drawn page letter for letter.
const Page pages[] = {
    {1,
     {"", "This Is The Frequency In Days That",
      "You Want To Force Your Users To Change",
      "Their Password.  For Example, If You",
      "Specify 20, Your Users Will Be Forced",
      "To Change Thier Password Every 20 Days", ""}                       },
    {2,
     {"", "This Is The COM Port That Your BBS",
      "Is Run From.  The COM Port Must Be",
      "Specified So I Can Communicate With",
      "Your Users.  The Baud Rate Will Be", "Read From The GTUSER.BBS File",
      ""}                                                                 },
    {3,
     {"The Rotakey Can Keep A Log File For You",
      "To Show The Password Change Activity On Your System",
      "Selecting ON Will Cause Use The Log File You Have",
      "Specified As \"File For Text Logging\" To Be Updated.",
      "NOTE: The File Should Be Kept In A Secure Location,",
      "Since It Lists Each Password Change Made By",
      "Your Users, Passwords Hidden, USE WITH CAUTION"}                   },
    {4,
     {"Rotakey Can Inform You Of Password Change",
      "Activity Via Private Messages.  Selecting ON Will",
      "Cause Messages To Be Written In The Message Area",
      "Specified As \"Path For Message Log\".  PLEASE NOTE:",
      "Messages Should Be In A PRIVATE Area, Since It",
      "Lists Each Password Change, With The Passwords",
      "Hidden.  Use Msg Logging With Caution"}                            },
    {5,
     {"", "", "This Is The Name Of The File Rotakey",
      "Will Use As A Log File If You Select ON", "For \"Text Log ON/OFF\".", "",
      ""}                                                                 },
    {6,
     {"", "", "This Is The Path Of The Message Area",
      "Rotakey Will Send You Messages In If You Select",
      "ON For \"Sysop Message Log ON/OFF\".", "", ""}                     },
    {7,
     {"", "If You Would Like To Exclude A Portion Of",
      "Your Access Levels From Rotakeying,", "Specify The Access Level Here.",
      "Rotakey Will Not Enforce Password Changes",
      "On Any Access Levels Specified Here", ""}                          },
    {8,
     {"This Is The ASCII Message That Will Be",
      "Displayed To The Caller When A Password",
      "Change Is Required.  You Must Create This File",
      "Prior To Implementing Rotakey",
      "Consult man rotakey For A List Of Variables",
      "You May Use To Customize The Message", "For Each Individual User."}},
    {9,
     {"This Is The ANSI Message That Will Be",
      "Displayed To The Caller When A Password",
      "Change Is Required.  You Must Create This File",
      "Prior To Implementing Rotakey",
      "Consult man rotakey For A List Of Variables",
      "You May Use To Customize The Message", "For Each Individual User."}},
    {0,  {"", "", "", "", "", "", ""}                                     },
    {10, {"", "", "", "", "", "", ""}                                     },
};

// Takes the spaces off both ends, so a drawn row compares equal whatever its centring. "  ab " has
// first = 2 and its last letter at 3, which gives a length of 2. A row of nothing but spaces
// becomes "", the form blank rows have in the table.
std::string trimmed(const std::string& text)
{
        const auto first = text.find_first_not_of(' ');
        if (first == std::string::npos)
                return "";
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The page stays up while it waits for its key; with none to come the run
// ends there and the page can be read off the screen.
void show_and_stop(fakes::FakeConsole& console, int field)
{
        const auto ended = show_help(console, field, LocalKeys{console});
        // The assertion must stay ahead of the dereference below. It leaves only this helper, so
        // the calling test still goes on to its own checks.
        ASSERT_TRUE(ended) << "returned without a key";
        RunState state;
        state.console = &console.told;
        EXPECT_EQ(tell_key_wait_ended(state, *ended), ExitCode::caller_gone);
}

// GoogleTest builds a new fixture for each test, so the screen and the key queue start fresh every
// time.
class HelpPages : public ::testing::Test
{
protected:
        fakes::FakeConsole console;

        std::uint8_t attr(int column, int row) const
        {
                // The colour byte of a cell: background in the high four bits, foreground in the
                // low four. 0x4F is white on red, 0x4E yellow on red.
                return console.screen.at(column, row).attr;
        }
        // The screen column where `text` starts on the row.
        int column_of(int row, const std::string& text) const
        {
                // find counts from 0 and screen columns from 1. A text that is not on the row
                // comes out as column 0.
                return static_cast<int>(console.row_text(row).find(text)) + 1;
        }
};

TEST_F(HelpPages, EveryPageRowByRow)
{
        for (const Page& page : pages) {
                SCOPED_TRACE(page.field);
                // The page before is still up, because its wait ended without a key. Clearing
                // keeps its text from passing for this one's.
                console.clear_screen();
                show_and_stop(console, page.field);
                // 0xDA and 0xD9 are the top left and bottom right corners of a single-line frame
                // in code page 437. The frame takes columns 13 to 67 and rows 5 to 13, which
                // leaves 53 by 7 cells inside.
                EXPECT_EQ(console.screen.at(13, 5).ch, 0xDA);
                EXPECT_EQ(console.screen.at(67, 13).ch, 0xD9);
                for (int row = 1; row <= 7; ++row) {
                        SCOPED_TRACE(row);
                        EXPECT_EQ(trimmed(console.row_text(5 + row, 14, 66)),
                                  page.rows[static_cast<std::size_t>(row - 1)]);
                        // Blank rows have to carry the box colour too, so the first inside cell is
                        // checked on each row.
                        EXPECT_EQ(attr(14, 5 + row), 0x4F);
                }
        }
}

TEST_F(HelpPages, LinesAreCentred)
{
        // 34 characters: the first one is not counted, so 10 cells before.
        show_and_stop(console, 1);
        // The 53 inside cells split into 10 + 34 + 9: with 33 counted, (53 - 33) / 2 = 10 go on
        // the left.
        EXPECT_EQ(console.row_text(7, 14, 66),
                  std::string(10, ' ') + "This Is The Frequency In Days That" +
                      std::string(9, ' '));
}

TEST_F(HelpPages, PageThreeColours)
{
        show_and_stop(console, 3);
        const int note = column_of(10, "NOTE: ");
        // Six cells: the word, its colon and the space after it. The cell after them is the T of
        // "The", white again.
        for (int i = 0; i < 6; ++i)
                EXPECT_EQ(attr(note + i, 10), 0x4E) << i;
        EXPECT_EQ(attr(note + 6, 10), 0x4F);
        // The next row starts white again.
        EXPECT_EQ(attr(column_of(11, "Since"), 11), 0x4F);
        // The cell before ON and the W of "Will" are white, so the yellow is held to the word
        // itself.
        const int on = column_of(8, "ON Will");
        EXPECT_EQ(attr(on - 1, 8), 0x4F);
        EXPECT_EQ(attr(on, 8), 0x4E);
        EXPECT_EQ(attr(on + 3, 8), 0x4F);
        // Two cells back is the comma after "Hidden". The space between is left unchecked.
        const int caution = column_of(12, "USE WITH CAUTION");
        EXPECT_EQ(attr(caution - 2, 12), 0x4F);
        EXPECT_EQ(attr(caution, 12), 0x4E);
}

TEST_F(HelpPages, PageFourNoteIsYellowToTheEnd)
{
        show_and_stop(console, 4);
        // The search text starts with the second of the two spaces before PLEASE, so note + 1 is
        // the P and note + 12 the closing colon.
        const int note = column_of(9, " PLEASE NOTE:");
        EXPECT_EQ(attr(note - 1, 9), 0x4F);
        EXPECT_EQ(attr(note + 1, 9), 0x4E);
        EXPECT_EQ(attr(note + 12, 9), 0x4E);
}

TEST_F(HelpPages, AnyKeyPutsTheScreenBack)
{
        // A marked cell under the box, which comes back only if show_help puts back what was
        // there.
        console.screen.at(20, 8)          = {'x', 0x1E};
        const platform::TextScreen before = console.screen;
        console.push_keys({key_esc, key_enter});
        // An empty result means that a key came. Of the two queued, one must be left for whoever
        // reads next.
        EXPECT_FALSE(show_help(console, 6, LocalKeys{console}));
        EXPECT_EQ(console.keys.size(), 1u);
        EXPECT_TRUE(console.screen.cells == before.cells);
        EXPECT_EQ(console.screen.cursor_column, before.cursor_column);
        EXPECT_EQ(console.screen.cursor_row, before.cursor_row);
}

} // namespace
