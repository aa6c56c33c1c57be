/*
 * Keeps the program's text screen in memory and brings the terminal up to date only when the
 * program is about to wait, pause or hand the terminal over. Screen calls and write_stdout()
 * change screen_ and mark it dirty; flush() renders it and sends the bytes. When output is not
 * drawn, written text goes straight to the descriptor as well as into screen_. Keys come from the
 * keyboard object, with read_char() layered over read_key(). suspend() and resume() bracket a
 * child's use of the terminal, and the destructor puts the terminal back.
 */
#include "platform/console/terminal_console.h"

#include "platform/console/ansi_sys.h"
#include "platform/console/console_tone.h"
#include "platform/console/key_chars.h"
#include "platform/console/terminal_keyboard.h"
#include "platform/console/terminal_modes.h"
#include "platform/console/terminal_renderer.h"
#include "platform/console/terminal_signals.h"
#include "platform/process/clock.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace platform {
namespace {

// False when the bytes cannot all be written (the terminal hung up, the
// reader went away).
bool write_all(int fd, std::string_view bytes)
{
        // A descriptor in non-blocking mode can refuse bytes for a while, so EAGAIN waits in
        // poll() without a time limit. An interrupted write is simply tried again.
        while (!bytes.empty()) {
                const ssize_t n = ::write(fd, bytes.data(), bytes.size());
                if (n > 0) {
                        bytes.remove_prefix(static_cast<std::size_t>(n));
                } else if (n < 0 && errno == EAGAIN) {
                        pollfd writable{fd, POLLOUT, 0};
                        ::poll(&writable, 1, -1);
                } else if (n < 0 && errno != EINTR) {
                        return false;
                }
        }
        return true;
}

// "rotakey: " and the text as one line, whatever the text holds.
std::string stderr_line(std::string_view text)
{
        // Control characters become spaces, so a newline in the text cannot break the line. The
        // cast keeps bytes from 80h up, which a signed char would make negative and so less than
        // 20h.
        std::string line = "rotakey: ";
        for (const char c : text)
                line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        line += '\n';
        return line;
}

// True when both descriptors are the one terminal device.
bool same_terminal(int fd, int other_fd)
{
        struct stat a
        {
        };
        struct stat b
        {
        };
        // st_rdev is the number of the device itself, and it is only compared once isatty() has
        // shown both to be terminals.
        return ::isatty(fd) != 0 && ::isatty(other_fd) != 0 &&
               ::fstat(fd, &a) == 0 && ::fstat(other_fd, &b) == 0 &&
               a.st_rdev == b.st_rdev;
}

// What separates the two consoles made at the end: the same class runs with or without drawing, a
// keyboard and changes to the terminal.
struct Setup
{
        int out_fd;
        bool draw;    // standard output is a terminal to draw on
        int key_fd;   // -1: no keyboard
        bool install; // raw mode, sound, signal rescue
};

// The order of the data members is the order of their construction: ansi_ is built from screen_
// and so must come after it.
class SystemConsole final : public LocalConsole
{
public:
        explicit SystemConsole(const Setup& setup);
        ~SystemConsole() override;
        SystemConsole(const SystemConsole&)            = delete;
        SystemConsole& operator=(const SystemConsole&) = delete;

        ScreenInfo query() override
        {
                // The size reported is the fixed text screen; the terminal window's real size goes
                // to the renderer alone.
                return {mode_, screen_width, screen_height};
        }
        bool read_rect(int left, int top, int right, int bottom,
                       Cell* out) override;
        bool write_rect(int left, int top, int right, int bottom,
                        const Cell* in) override;
        void clear_screen() override;
        void move_cursor(int column, int row) override;
        void cursor_shape(int shape) override;
        void keep_in_view(std::optional<ScreenArea> area) override;
        void reset_output_area() override;
        int read_key() override;
        bool key_waiting() override;
        int read_char() override;
        bool keyboard_ended() override;
        int key_fd() override;
        void delay(int milliseconds) override;
        void tone(int hertz) override { speaker_.tone(hertz); }
        void silence() override { speaker_.silence(); }
        void write_stdout(std::string_view bytes) override;
        void write_stderr_line(std::string_view text) override;
        void write_after_screen(std::string_view text) override;
        void suspend() override;
        void resume() override;

private:
        static int speaker_fd(const Setup& setup);
        void flush();
        void send(std::string_view bytes);
        void update_size();
        void arm_rescue();

        TextScreen screen_;
        AnsiSys ansi_{screen_};
        // The attribute of clear_screen(), as the C library's text colours.
        std::uint8_t clear_attr_ = 0x07;
        int mode_                = 3;
        const int out_fd_;
        // Empty when output is not drawn, and emptied by send() once a write fails, so it must be
        // tested again after any flush() or send().
        std::optional<TerminalRenderer> renderer_;
        bool dirty_ = false; // the screen changed since the last render
        // BEL characters met by write_stdout(), kept until the next frame goes out.
        int bells_  = 0;
        // The way-out bytes last handed to the signal side, kept so that flush() can skip an
        // unchanged set and arm_rescue() can hand them over again.
        std::string rescue_bytes_;
        const bool installed_;
        bool stderr_shows_screen_ = false;
        std::string after_screen_; // lines for below the last screen
        RawMode raw_;
        TerminalKeyboard keyboard_;
        ConsoleTone speaker_;
        KeyChars chars_; // read_char over read_key
};

int SystemConsole::speaker_fd(const Setup& setup)
{
        // Sound goes to the terminal being drawn on. With output redirected it goes to the
        // keyboard's terminal, and -1 means there is none.
        if (!setup.install)
                return -1;
        if (setup.draw)
                return setup.out_fd;
        return ::isatty(setup.key_fd) != 0 ? setup.key_fd : -1;
}

SystemConsole::SystemConsole(const Setup& setup)
    : out_fd_(setup.out_fd), installed_(setup.install),
      raw_(setup.install ? setup.key_fd : -1), keyboard_(setup.key_fd),
      speaker_(speaker_fd(setup))
{
        const TerminalEnvironment env = read_terminal_environment();
        if (setup.draw) {
                const TerminalTraits traits = traits_for(env);
                renderer_.emplace(traits);
                // Mode 7 is the monochrome text mode and 3 the colour one, so a program that asks
                // through query() can choose its attributes to suit.
                mode_ = traits.colours == ColourDepth::mono ? 7 : 3;
                update_size();
                stderr_shows_screen_ = same_terminal(out_fd_, STDERR_FILENO);
        } else {
                mode_ = env.no_color ? 7 : 3;
        }
        if (installed_) {
                install_terminal_signals();
                arm_rescue();
        }
}

SystemConsole::~SystemConsole()
{
        // The order matters: the last frame goes out first, then the bytes that leave the screen,
        // then the old terminal modes return. Only after that are the held lines written, where
        // they stay visible. Signal handling is removed last, so it covers all of these steps.
        flush();
        speaker_.silence();
        if (renderer_ && renderer_->drawn())
                send(renderer_->leave_bytes());
        raw_.leave();
        // Below the last screen, the terminal in its own modes again.
        write_all(STDERR_FILENO, after_screen_);
        if (installed_) {
                remove_terminal_signals();
        }
}

void SystemConsole::arm_rescue()
{
        if (raw_.is_terminal())
                set_rescue_modes(raw_.fd(), raw_.found_modes());
        set_rescue_speaker(speaker_.fd());
        // Empty until the first frame has been rendered; before that there is nothing on the
        // screen to undo.
        if (!rescue_bytes_.empty())
                set_rescue_bytes(out_fd_, rescue_bytes_);
}

void SystemConsole::update_size()
{
        winsize size{};
        // A terminal may report no size or a size of 0 by 0; the renderer then gets the text
        // screen's own size. The renderer must exist when this is called.
        if (::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
            size.ws_row > 0)
                renderer_->resize(size.ws_col, size.ws_row);
        else
                renderer_->resize(screen_width, screen_height);
}

void SystemConsole::send(std::string_view bytes)
{
        // Without a renderer a failed write has nothing to switch off and is ignored.
        if (write_all(out_fd_, bytes) || !renderer_)
                return;
        // The terminal is gone: the screen goes on in memory only.
        renderer_.reset();
        if (installed_)
                set_rescue_bytes(-1, {});
}

// Rendering happens here only: before every wait for a key (read_key,
// read_char, key_waiting, key_fd), before a delay, before a child process and
// at the end, so the terminal is current whenever the program waits.
void SystemConsole::flush()
{
        if (!renderer_)
                return;
        // A new window size is taken before the test below, so stale() is asked about the current
        // size and a resize can bring a redraw though the text is unchanged.
        if (take_resize())
                update_size();
        if (!dirty_ && !renderer_->stale())
                return;
        std::string out;
        renderer_->render(screen_, out);
        // The bells follow the frame in the same output, one for each BEL counted. write_stdout()
        // also sets dirty_, so they are not held back by the early return.
        out.append(static_cast<std::size_t>(bells_), '\a');
        bells_ = 0;
        dirty_ = false;
        // The way out is armed for this frame before the frame goes out: a
        // signal the moment a watcher sees it must still put the terminal
        // right.
        if (installed_) {
                std::string leave = renderer_->leave_bytes();
                if (leave != rescue_bytes_) {
                        rescue_bytes_ = std::move(leave);
                        set_rescue_bytes(out_fd_, rescue_bytes_);
                }
        }
        send(out);
}

bool SystemConsole::read_rect(int left, int top, int right, int bottom,
                              Cell* out)
{
        return platform::read_rect(screen_, left, top, right, bottom, out);
}

bool SystemConsole::write_rect(int left, int top, int right, int bottom,
                               const Cell* in)
{
        // The qualified name reaches the free function, which the member of the same name hides. A
        // refused rectangle leaves dirty_ as it was.
        if (!platform::write_rect(screen_, left, top, right, bottom, in))
                return false;
        dirty_ = true;
        return true;
}

void SystemConsole::clear_screen()
{
        platform::clear_screen(screen_, clear_attr_);
        dirty_ = true;
}

void SystemConsole::move_cursor(int column, int row)
{
        // Positions count from 1, and one outside the screen moves to the nearest edge: column 0
        // becomes 1.
        screen_.cursor_column = std::clamp(column, 1, screen_width);
        screen_.cursor_row    = std::clamp(row, 1, screen_height);
        dirty_                = true;
}

void SystemConsole::cursor_shape(int shape)
{
        screen_.cursor_shape = shape;
        dirty_               = true;
}

void SystemConsole::keep_in_view(std::optional<ScreenArea> area)
{
        screen_.kept_in_view = area;
        dirty_               = true;
}

void SystemConsole::reset_output_area()
{
        // The output window is always the whole screen here; only the
        // colours of clear_screen() can have been changed.
        clear_attr_ = 0x07;
}

int SystemConsole::read_key()
{
        for (;;) {
                // Keys already decoded are handed out before the end of input is reported. A wait
                // may bring only part of a sequence and no key, so the loop asks again, and
                // flushes again, before each wait.
                if (keyboard_.has_key())
                        return keyboard_.take_key();
                if (keyboard_.ended())
                        return key_input_ended;
                flush();
                keyboard_.wait_input();
        }
}

bool SystemConsole::key_waiting()
{
        flush();
        keyboard_.poll_input();
        // A held scan code counts as waiting, so a caller that polls before each read_char() also
        // gets the second half of an extended key.
        return chars_.holds_scan() || keyboard_.has_key();
}

int SystemConsole::read_char()
{
        // Up (0x4800) gives 0 now and 48h at the next call. read_key() does not look at chars_, so
        // a held scan code waits for read_char() even if read_key() is called between.
        return chars_.next([this] { return read_key(); });
}

bool SystemConsole::keyboard_ended()
{
        keyboard_.poll_input();
        return !chars_.holds_scan() && keyboard_.ended();
}

int SystemConsole::key_fd()
{
        // The caller may wait on the descriptor itself, out of sight of read_key(), so the screen
        // is brought up to date first.
        flush();
        return keyboard_.fd();
}

void SystemConsole::delay(int milliseconds)
{
        flush();
        sleep_ms(milliseconds);
}

void SystemConsole::write_stdout(std::string_view bytes)
{
        const std::string text = dos_text_mode(bytes);
        // The text is interpreted even when nothing is drawn, so screen_ and the cursor follow it
        // and read_rect() returns what was written.
        ansi_.write(text);
        if (renderer_) {
                bells_ += ansi_.take_bells();
                dirty_ = true;
                return;
        }
        ansi_.take_bells(); // they are in the bytes written
        write_all(out_fd_, text);
}

void SystemConsole::write_stderr_line(std::string_view text)
{
        // A line written now would land in the middle of the drawn screen. When both share a
        // terminal this does nothing and write_after_screen() keeps its text instead; otherwise it
        // is the other way round.
        if (!stderr_shows_screen_)
                write_all(STDERR_FILENO, stderr_line(text));
}

void SystemConsole::write_after_screen(std::string_view text)
{
        if (stderr_shows_screen_)
                after_screen_ += stderr_line(text);
}

void SystemConsole::suspend()
{
        flush();
        // Tested after flush(), which drops the renderer if the terminal is gone. These bytes go
        // out before raw mode ends and the signal handling is removed, so the child finds neither
        // in place.
        if (renderer_)
                send(renderer_->hand_over_bytes(screen_));
        raw_.leave();
        if (installed_)
                remove_terminal_signals();
}

void SystemConsole::resume()
{
        if (installed_) {
                // Signal handling and the way out are in place before raw mode is entered again,
                // so a signal in between still finds them.
                install_terminal_signals();
                arm_rescue();
        }
        raw_.enter();
        if (!renderer_)
                return;
        update_size();
        // The child may have written anywhere, so what the renderer believes is on the terminal no
        // longer holds and the screen is drawn anew at the current size.
        renderer_->invalidate();
        dirty_ = true;
        flush();
}

} // namespace

std::unique_ptr<LocalConsole> make_system_console()
{
        return std::make_unique<SystemConsole>(Setup{
            STDOUT_FILENO, ::isatty(STDOUT_FILENO) != 0, STDIN_FILENO, true});
}

std::unique_ptr<LocalConsole> make_headless_console()
{
        // With no keyboard, no drawing and nothing installed, this console leaves the terminal's
        // modes and signals alone; text still goes to standard output and into the screen in
        // memory.
        return std::make_unique<SystemConsole>(
            Setup{STDOUT_FILENO, false, -1, false});
}

} // namespace platform
