/*
 * Acts as the platform's console without a terminal. Drawing lands on a screen in memory, keys
 * come from a queue the test fills, and tones, pauses and output bytes are kept for the test to
 * look at. It is installed from construction to destruction.
 */
#include "fakes/fake_console.h"

namespace fakes {

FakeConsole::FakeConsole()
{
        platform::clear_screen(screen, 0x07);
        platform::set_console(this);
}

FakeConsole::~FakeConsole()
{
        platform::set_console(nullptr);
}

platform::ScreenInfo FakeConsole::query()
{
        return {mode, platform::screen_width, platform::screen_height};
}

bool FakeConsole::read_rect(int left, int top, int right, int bottom,
                            platform::Cell* out)
{
        return platform::read_rect(screen, left, top, right, bottom, out);
}

bool FakeConsole::write_rect(int left, int top, int right, int bottom,
                             const platform::Cell* in)
{
        return platform::write_rect(screen, left, top, right, bottom, in);
}

void FakeConsole::clear_screen()
{
        platform::clear_screen(screen, 0x07);
}

void FakeConsole::move_cursor(int column, int row)
{
        screen.cursor_column = column;
        screen.cursor_row    = row;
}

void FakeConsole::cursor_shape(int shape)
{
        screen.cursor_shape = shape;
}

void FakeConsole::reset_output_area() {}

// Never blocks: an empty queue reads as the end of input, which is how a test stops code that
// waits for a key.
int FakeConsole::read_key()
{
        if (keys.empty())
                return platform::KEY_INPUT_ENDED;
        const int key = keys.front();
        keys.pop_front();
        return key;
}

bool FakeConsole::key_waiting()
{
        // chars_ can still hold a scan code from a key already off the queue, so an empty queue
        // alone does not mean nothing is left.
        return chars_.holds_scan() || !keys.empty();
}

int FakeConsole::read_char()
{
        // Draws on the same queue as read_key, so the two calls take keys from each other.
        return chars_.next([this] { return read_key(); });
}

bool FakeConsole::keyboard_ended()
{
        return !key_waiting();
}

void FakeConsole::tone(int hertz)
{
        tones.push_back(hertz);
}

void FakeConsole::silence()
{
        ++silences;
}

void FakeConsole::delay(int milliseconds)
{
        // Only adds up the time; no clock moves.
        delayed_ms += milliseconds;
}

void FakeConsole::write_stdout(std::string_view bytes)
{
        // The bytes are kept as they came, while the screen gets them after dos_text_mode.
        stdout_bytes.append(bytes);
        ansi_.write(platform::dos_text_mode(bytes));
}

void FakeConsole::push_keys(std::initializer_list<int> new_keys)
{
        keys.insert(keys.end(), new_keys);
}

void FakeConsole::type(const std::string& text)
{
        // Read as unsigned, so characters above 127 become keys 128 to 255 and not negative
        // numbers.
        for (unsigned char c : text)
                keys.push_back(c);
}

// Both ends are included: 14 to 66 gives 53 characters.
std::string FakeConsole::row_text(int row, int from, int to) const
{
        std::string text;
        for (int column = from; column <= to; ++column)
                text += static_cast<char>(screen.at(column, row).ch);
        return text;
}

} // namespace fakes
