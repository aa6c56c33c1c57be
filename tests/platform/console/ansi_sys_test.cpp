/*
 * Feeds byte strings to the ANSI.SYS interpreter and compares the text screen it draws on:
 * characters, attributes and the cursor. A table covers control bytes, cursor movement, erasing,
 * colours and malformed sequences. The remaining tests cover the bell count, the line ends of DOS
 * text mode, and the fake console that joins text mode, interpreter and screen.
 */
#include "platform/console/ansi_sys.h"

#include "fakes/fake_sysop_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::AnsiSys;
using platform::TextScreen;

// A run of cells on one row, counted from column 1 and row 1, which all share one attribute.
struct Expected
{
        int column;
        int row;
        std::string text;
        // Background in the high half, foreground in the low. ANSI and the screen number red and
        // blue the other way round, so "1;33;44" gives 1Eh: yellow 3 becomes 6, bold adds 8, and
        // blue 4 becomes background 1.
        std::uint8_t attr;
};

struct AnsiCase
{
        const char* name;
        std::string bytes;
        // May be empty where a case is only about the cursor.
        std::vector<Expected> cells;
        // Where the cursor ends up, after any wrap or scroll. In the "CUP clamps" case the Z is
        // written at column 80 of row 25, which scrolls the screen: the Z is then on row 24 and
        // the cursor at column 1 of row 25.
        int cursor_column;
        int cursor_row;
};

// Reads along one row without wrapping, so `column` + `length` must stay within the 80 columns.
std::string text_at(const TextScreen& screen, int column, int row,
                    std::size_t length)
{
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
                text += static_cast<char>(
                    screen.at(column + static_cast<int>(i), row).ch);
        return text;
}

const std::string eighty_x(80, 'x');

// clang-format off
const AnsiCase ansi_cases[] = {
        {"printable", "Hello", {{1, 1, "Hello", 0x07}}, 6, 1},
        {"control bytes show their glyphs", "\x01\x02\x7f", {{1, 1, "\x01\x02\x7f", 0x07}}, 4, 1},
        {"CR", "abc\rX", {{1, 1, "Xbc", 0x07}}, 2, 1},
        {"LF alone keeps the column", "ab\nc", {{3, 2, "c", 0x07}}, 4, 2},
        {"BS moves back without erasing", "abc\b\bX", {{1, 1, "aXc", 0x07}}, 3, 1},
        {"BS stops at column 1", "\b\bX", {{1, 1, "X", 0x07}}, 2, 1},
        {"BEL takes no cell", "a\x07" "b", {{1, 1, "ab", 0x07}}, 3, 1},
        {"TAB to the next multiple of 8", "a\tb", {{1, 1, "a       b", 0x07}}, 10, 1},
        {"wrap at column 80", eighty_x + "y", {{80, 1, "x", 0x07}, {1, 2, "y", 0x07}}, 2, 2},
        {"CUP", "\x1b[5;10HZ", {{10, 5, "Z", 0x07}}, 11, 5},
        {"HVP, then CUP without parameters", "\x1b[3;4f\x1b[HZ", {{1, 1, "Z", 0x07}}, 2, 1},
        {"CUP clamps, the last cell scrolls", "\x1b[99;99HZ", {{80, 24, "Z", 0x07}}, 1, 25},
        {"CUU CUD CUF CUB", "\x1b[10;10H\x1b[3A\x1b[2B\x1b[5C\x1b[DQ", {{14, 9, "Q", 0x07}}, 15, 9},
        {"cursor moves stop at the edges", "\x1b[2;2H\x1b[9A\x1b[99D\x1b[99B\x1b[99C", {}, 80, 25},
        {"SCP and RCP", "\x1b[3;3H\x1b[s\x1b[10;10H\x1b[uK", {{3, 3, "K", 0x07}}, 4, 3},
        {"ED 2J clears in the attribute", "abc\x1b[44m\x1b[2J", {{1, 1, "   ", 0x17}, {80, 25, " ", 0x17}}, 1, 1},
        {"ED other than 2 is ignored", "abc\x1b[J", {{1, 1, "abc", 0x07}}, 4, 1},
        {"EL to the end of the row", "abcdef\x1b[1;3H\x1b[41m\x1b[K", {{1, 1, "ab", 0x07}, {3, 1, "    ", 0x47}, {80, 1, " ", 0x47}}, 3, 1},
        {"SGR bright foreground on blue", "\x1b[1;33;44mY", {{1, 1, "Y", 0x1E}}, 2, 1},
        {"SGR blink is bit 7", "\x1b[5;31mB", {{1, 1, "B", 0x84}}, 2, 1},
        {"SGR reverse", "\x1b[7mR", {{1, 1, "R", 0x70}}, 2, 1},
        {"SGR concealed", "\x1b[8;1;32;45mC", {{1, 1, "C", 0x55}}, 2, 1},
        {"SGR 0 and empty SGR reset", "\x1b[1;31mA\x1b[0mB\x1b[1;36m\x1b[mC", {{1, 1, "A", 0x0C}, {2, 1, "BC", 0x07}}, 4, 1},
        {"unknown sequences are swallowed", "\x1b[?7hA\x1b[=3hB\x1b[0;59;\"dir\";13pC\x1b[6nD", {{1, 1, "ABCD", 0x07}}, 5, 1},
        {"Esc not starting a sequence shows", "\x1bX", {{1, 1, "\x1bX", 0x07}}, 3, 1},
        {"a control byte breaks a sequence off", "\x1b[5\rA", {{1, 1, "A", 0x07}}, 2, 1},
        {"scrolled-in row takes the attribute", "\x1b[25;1HLast\x1b[44m\n", {{1, 24, "Last", 0x07}, {1, 25, "    ", 0x17}}, 5, 25},
};
// clang-format on

TEST(AnsiSys, InterpretsConsoleOutput)
{
        for (const AnsiCase& c : ansi_cases) {
                SCOPED_TRACE(c.name);
                // The second pass splits each sequence across writes, so the interpreter has to
                // keep a half-read sequence, with its parameters, from one call to the next. Both
                // passes must leave the same screen.
                for (bool byte_by_byte : {false, true}) {
                        SCOPED_TRACE(byte_by_byte ? "byte by byte" : "whole");
                        // A new screen for each pass: the expected cells count on a blank one in
                        // attribute 07h with the cursor at the top left.
                        TextScreen screen;
                        AnsiSys ansi(screen);
                        if (byte_by_byte)
                                for (char b : c.bytes)
                                        ansi.write(std::string(1, b));
                        else
                                ansi.write(c.bytes);
                        for (const Expected& e : c.cells) {
                                EXPECT_EQ(text_at(screen, e.column, e.row,
                                                  e.text.size()),
                                          e.text);
                                for (std::size_t i = 0; i < e.text.size(); ++i)
                                        EXPECT_EQ(
                                            screen
                                                .at(e.column +
                                                        static_cast<int>(i),
                                                    e.row)
                                                .attr,
                                            e.attr);
                        }
                        EXPECT_EQ(screen.cursor_column, c.cursor_column);
                        EXPECT_EQ(screen.cursor_row, c.cursor_row);
                }
        }
}

TEST(AnsiSys, CountsBells)
{
        TextScreen screen;
        AnsiSys ansi(screen);
        ansi.write("\x07x\x07");
        // Taking the bells also clears the count, so the second call gives 0.
        EXPECT_EQ(ansi.take_bells(), 2);
        EXPECT_EQ(ansi.take_bells(), 0);
}

TEST(AnsiSys, TextModeSendsLineFeedsAsCrLf)
{
        // A CR goes before each LF, even one that already has a CR, so CR LF comes out as CR CR
        // LF. Other bytes, Esc among them, pass unchanged.
        EXPECT_EQ(platform::dos_text_mode("a\nb\r\n\x1b[1m"),
                  "a\r\nb\r\r\n\x1b[1m");
}

TEST(AnsiSys, FakeConsoleShowsStandardOutput)
{
        fakes::FakeSysopConsole fake;
        fake.write_stdout("ab\ncd\x1b[1;32m!");
        // The record keeps the bare LF, while the screen gets the text mode form: "cd" starts at
        // column 1, where a lone LF would have left it at column 3.
        EXPECT_EQ(fake.stdout_bytes, "ab\ncd\x1b[1;32m!");
        EXPECT_EQ(fake.row_text(1, 1, 3), "ab ");
        EXPECT_EQ(fake.row_text(2, 1, 3), "cd!");
        // `at` takes the column first, `row_text` the row first. The "!" is bright green: 8 + 2.
        EXPECT_EQ(fake.screen.at(3, 2).attr, 0x0A);
}

} // namespace
