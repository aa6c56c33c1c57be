#include "platform/console/terminal_modes.h"

#include <unistd.h>

namespace platform {

RawMode::RawMode(int fd)
{
        if (::isatty(fd) == 0 || ::tcgetattr(fd, &found_) != 0)
                return;
        fd_ = fd;
        enter();
}

RawMode::~RawMode()
{
        leave();
}

void RawMode::enter()
{
        if (fd_ < 0 || raw_)
                return;
        termios raw = found_;
        raw.c_iflag &= ~static_cast<tcflag_t>(
            IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        raw.c_lflag &=
            ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        raw.c_cflag |= CS8;
        // Output processing stays on, so that a stray diagnostic on standard
        // error still starts its lines at the left.
        raw.c_cc[VMIN]  = 1;
        raw.c_cc[VTIME] = 0;
        // TCSADRAIN keeps keys typed ahead, as the BIOS buffer would.
        raw_ = ::tcsetattr(fd_, TCSADRAIN, &raw) == 0;
}

void RawMode::leave()
{
        if (!raw_)
                return;
        ::tcsetattr(fd_, TCSADRAIN, &found_);
        raw_ = false;
}

} // namespace platform
