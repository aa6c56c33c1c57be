// The local console in its parts: the PC text screen, the BIOS keyboard, the
// speaker, the DOS standard output and error, and the terminal lent to a
// child. The real console shows the screen on the terminal and reads keys
// from standard input; a test hands down a fake of the part it needs.
#pragma once

#include "platform/console/text_screen.h"

#include <optional>
#include <string_view>

namespace platform {

struct ScreenInfo
{
        int mode;   // BIOS text mode: 3 colour, 7 monochrome
        int width;  // columns
        int height; // rows
};

class Screen
{
public:
        virtual ~Screen() = default;

        virtual ScreenInfo query()                    = 0;
        virtual bool read_rect(int left, int top, int right, int bottom,
                               Cell* out)             = 0;
        virtual bool write_rect(int left, int top, int right, int bottom,
                                const Cell* in)       = 0;
        virtual void clear_screen()                   = 0;
        virtual void move_cursor(int column, int row) = 0;
        virtual void cursor_shape(int shape)          = 0;
        // The area that a terminal smaller than the screen keeps in view,
        // and the cursor with it while it is shown; none: the cursor alone.
        // A screen shown whole has no view to move.
        virtual void keep_in_view(std::optional<ScreenArea> /*area*/) {}
        // The output window 1,1 to 80,25 in light grey on black.
        virtual void reset_output_area() = 0;
        // Waits, the screen shown as it stands meanwhile.
        virtual void delay(int milliseconds) = 0;
};

// read_key() and read_char() give this once the keyboard input has ended
// (standard input closed): no key will ever come.
constexpr int key_input_ended = -1;

class Keyboard
{
public:
        virtual ~Keyboard() = default;

        // Waits for a key: scan code times 256 plus character code.
        virtual int read_key() = 0;
        // True when a key is ready, without waiting.
        virtual bool key_waiting() = 0;
        // Waits for a key; an extended key gives 0, then its scan code.
        virtual int read_char() = 0;
        // True once standard input has ended and no key is left.
        virtual bool keyboard_ended() = 0;
        // A descriptor that becomes readable when a key may be waiting, for a
        // wait on the keyboard and the caller's line together; -1 for none.
        virtual int key_fd() = 0;
};

class Speaker
{
public:
        virtual ~Speaker() = default;

        // Sounds the speaker until silenced; 18 Hz or less does nothing.
        virtual void tone(int hertz) = 0;
        virtual void silence()       = 0;
};

class StandardStreams
{
public:
        virtual ~StandardStreams() = default;

        // Bytes on the DOS standard output (text mode: LF goes out as CR LF),
        // as ANSI.SYS would show them.
        virtual void write_stdout(std::string_view bytes) = 0;

        // One line of `text` on standard error, for a host that does not see
        // the screen; nothing when standard error is the terminal the screen
        // is drawn on, where the sysop reads the window itself.
        virtual void write_stderr_line(std::string_view text) = 0;

        // A line that standard error must carry also when it is the
        // terminal the screen is drawn on, where the screen would hide it:
        // kept there until the screen has been left at the end of the run,
        // then written below it as write_stderr_line writes; nothing when
        // standard error is elsewhere (its line says it already).
        virtual void write_after_screen(std::string_view text) = 0;
};

class TerminalHandOff
{
public:
        virtual ~TerminalHandOff() = default;

        // Hands the terminal to a child process in its normal modes, and
        // takes it back afterwards (raw mode, the screen drawn again).
        virtual void suspend() = 0;
        virtual void resume()  = 0;
};

} // namespace platform
