// Raw mode on the keyboard's terminal, and the modes it had before.
#pragma once

#include <termios.h>

namespace platform {

// Puts a terminal into raw mode (bytes as typed, no echo, no signal keys)
// and back into the modes it was found in. Nothing happens when the
// descriptor is not a terminal.
class RawMode
{
public:
        explicit RawMode(int fd);
        ~RawMode();
        RawMode(const RawMode&)            = delete;
        RawMode& operator=(const RawMode&) = delete;

        // The terminal's own modes again, for a child process or the end.
        void leave();
        // Raw mode again after leave().
        void enter();

        bool is_terminal() const { return fd_ >= 0; }
        int fd() const { return fd_; }
        const termios& found_modes() const { return found_; }

private:
        int fd_   = -1;
        bool raw_ = false;
        termios found_{};
};

} // namespace platform
