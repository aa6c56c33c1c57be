#include "platform/console/console_tone.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace platform {
namespace {

// The PC's timer clock; the tone interface takes its divisor.
constexpr int timer_hertz = 1193180;

} // namespace

ConsoleTone::ConsoleTone(int fd)
{
        char keyboard_type = 0;
        // Only a virtual console answers KDGKBTYPE; switching the sound off
        // shows whether the kernel allows this process the tone interface.
        if (fd >= 0 && ::ioctl(fd, KDGKBTYPE, &keyboard_type) == 0 &&
            ::ioctl(fd, KIOCSOUND, 0) == 0)
                fd_ = fd;
}

ConsoleTone::~ConsoleTone()
{
        silence();
}

void ConsoleTone::tone(int hertz)
{
        if (fd_ < 0 || hertz <= 18)
                return;
        const int divisor = hertz >= timer_hertz ? 1 : timer_hertz / hertz;
        ::ioctl(fd_, KIOCSOUND, divisor);
}

void ConsoleTone::silence()
{
        if (fd_ >= 0)
                ::ioctl(fd_, KIOCSOUND, 0);
}

} // namespace platform
