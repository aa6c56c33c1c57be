// A console for tests: the screen in memory, keys from a queue, the standard
// output and the tones recorded.
#pragma once

#include "platform/ansi_sys.h"
#include "platform/console.h"
#include "platform/key_chars.h"

#include <deque>
#include <string>
#include <vector>

namespace fakes {

class FakeConsole : public platform::Console
{
public:
        FakeConsole();
        ~FakeConsole() override;

        platform::ScreenInfo query() override;
        bool read_rect(int left, int top, int right, int bottom,
                       platform::Cell* out) override;
        bool write_rect(int left, int top, int right, int bottom,
                        const platform::Cell* in) override;
        void clear_screen() override;
        void move_cursor(int column, int row) override;
        void cursor_shape(int shape) override;
        void reset_output_area() override;
        int read_key() override;
        bool key_waiting() override;
        int read_char() override;
        bool keyboard_ended() override;
        int key_fd() override { return -1; }
        void tone(int hertz) override;
        void silence() override;
        void delay(int milliseconds) override;
        void write_stdout(std::string_view bytes) override;
        void write_stderr_line(std::string_view text) override
        {
                stderr_lines.emplace_back(text);
        }
        void suspend() override { ++suspends; }
        void resume() override { ++resumes; }

        // Queues BIOS key codes (scan code times 256 plus character).
        void push_keys(std::initializer_list<int> keys);
        // Queues plain characters with their scan codes left 0.
        void type(const std::string& text);

        // The text of one screen row, columns from..to (1-based, inclusive).
        std::string row_text(int row, int from = 1, int to = 80) const;

        platform::TextScreen screen;
        int mode = 3;
        std::deque<int> keys;
        // As written, before text mode; the screen shows them as ANSI.SYS
        // would.
        std::string stdout_bytes;
        std::vector<std::string> stderr_lines;
        std::vector<int> tones; // every tone() frequency, in order
        int silences    = 0;
        long delayed_ms = 0;
        int suspends    = 0;
        int resumes     = 0;

private:
        platform::AnsiSys ansi_{screen};
        platform::KeyChars chars_; // read_char over read_key
};

} // namespace fakes
