// Keys from standard input: a terminal, a pipe or a file.
#pragma once

#include "platform/console/key_decoder.h"

#include <cstdint>

namespace platform {

class TerminalKeyboard
{
public:
        // How long a lone Esc waits for the rest of a sequence.
        static constexpr int escape_wait_ms = 50;

        // `fd` -1: no keyboard, as if its input had already ended.
        explicit TerminalKeyboard(int fd);
        ~TerminalKeyboard();
        TerminalKeyboard(const TerminalKeyboard&)            = delete;
        TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

        bool has_key() const { return decoder_.has_key(); }
        int take_key() { return decoder_.take_key(); }

        // True once the input has ended and every key has been taken.
        bool ended() const { return fd_ < 0 && !decoder_.has_key(); }

        // Takes in what is ready, without waiting, and settles an Esc whose
        // wait is over.
        void poll_input();

        // Waits until input comes, the Esc wait is over, the input ends or a
        // signal arrives.
        void wait_input();

        // Readable when input may be waiting, or when a held Esc's wait is
        // over (then poll_input() makes it a key); -1 once the input has
        // ended. A caller that waits on it alone never misses a lone Esc.
        int fd() const;

private:
        void read_chunk();
        void settle_escape();
        void set_escape_timer(int milliseconds);

        int fd_ = -1;
        // An epoll set of fd_ and a timer for the Esc wait; -1 where fd_
        // cannot be watched that way (a regular file never blocks anyway).
        int wake_fd_  = -1;
        int timer_fd_ = -1;
        KeyDecoder decoder_;
        std::int64_t last_byte_ms_ = 0;
};

} // namespace platform
