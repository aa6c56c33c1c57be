// The PC speaker, through the Linux console's tone interface.
#pragma once

namespace platform {

// Sounds on the Linux virtual console `fd` when the kernel lets this process
// use its tone interface (the console is its controlling terminal); silent
// anywhere else, so a program in an X terminal or over ssh makes no sound.
class ConsoleTone
{
public:
        explicit ConsoleTone(int fd);
        ~ConsoleTone();
        ConsoleTone(const ConsoleTone&)            = delete;
        ConsoleTone& operator=(const ConsoleTone&) = delete;

        // 18 Hz or less does nothing, as the PC's timer cannot divide that low.
        void tone(int hertz);
        void silence();

        // The console descriptor in use; -1 when silent.
        int fd() const { return fd_; }

private:
        int fd_ = -1;
};

} // namespace platform
