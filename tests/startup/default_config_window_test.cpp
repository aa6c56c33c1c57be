/*
 * Checks the window that tells of an unreadable configuration, from the time it is drawn until a
 * key takes it down. Since the window is gone once the call returns, a console that copies its
 * screen at the key request supplies the picture to compare. An empty result means a key came;
 * otherwise the result is handed to tell_key_wait_ended, which gives the exit code.
 */
#include "startup/default_config_window.h"

#include "fakes/fake_console.h"
#include "run/run_state.h"
#include "run/sysop_key.h"

#include <gtest/gtest.h>

namespace {

// Keeps the screen as it was when the program asked for a key.
class WatchingConsole : public fakes::FakeConsole
{
public:
        int read_key() override
        {
                // Copied before the key is handed over, while the window still stands.
                at_key = screen;
                return FakeConsole::read_key();
        }
        platform::TextScreen at_key;
};

TEST(DefaultConfigMessage, ShownUntilAnyKeyThenPutBack)
{
        WatchingConsole console;
        // A pattern that is not blank tells a restored screen from one merely cleared.
        for (auto& cell : console.screen.cells)
                cell = {'.', 0x17};
        const platform::TextScreen before = console.screen;
        console.push_keys({'x'}); // not only Enter goes on
        EXPECT_FALSE(show_default_config_message(console, LocalKeys{console}));

        EXPECT_EQ(console.screen.cells, before.cells);
        EXPECT_TRUE(console.keys.empty());

        const platform::TextScreen& shown = console.at_key;
        // Opposite corners of the frame, then the shadow cell one column to the right of it.
        EXPECT_EQ(shown.at(22, 9), (platform::Cell{0xDA, 0x4F}));
        EXPECT_EQ(shown.at(58, 15), (platform::Cell{0xD9, 0x4F}));
        EXPECT_EQ(shown.at(59, 15), (platform::Cell{0xDB, 0x08}));
        // Text columns 23 to 57 (T = 35); each line centred in yellow.
        const struct
        {
                int row;
                int first;
                std::string text;
        } lines[] = {
            {10, 29, "An Error Occured Reading" },
            {11, 29, "Your Configuration File"  },
            {12, 28, "The Default Configuration"},
            {13, 30, "Will Be Loaded. Press"    },
            {14, 29, "ENTER To Edit The Config" },
        };
        for (const auto& line : lines) {
                SCOPED_TRACE(line.text);
                std::string row;
                for (int column = 23; column <= 57; ++column)
                        row += static_cast<char>(shown.at(column, line.row).ch);
                // The whole inner row is compared, so stray characters beside the text fail too.
                // An odd blank goes to the left: 24 characters in 35 columns leave 11, 6 of them
                // in front, so the text starts at column 29.
                std::string expected(35, ' ');
                expected.replace(static_cast<std::size_t>(line.first - 23),
                                 line.text.size(), line.text);
                EXPECT_EQ(row, expected);
                EXPECT_EQ(shown.at(line.first, line.row).attr, 0x4E);
        }
}

TEST(DefaultConfigMessage, EndedKeyboardLeavesTheMessageAndEnds)
{
        // No key is queued, so the first request already finds the keyboard ended.
        fakes::FakeConsole console;
        const auto ended =
            show_default_config_message(console, LocalKeys{console});
        ASSERT_TRUE(ended);
        RunState state;
        state.console = &console.told;
        EXPECT_EQ(tell_key_wait_ended(state, *ended), ExitCode::caller_gone);
        EXPECT_EQ(console.row_text(10, 29, 52), "An Error Occured Reading");
}

} // namespace
