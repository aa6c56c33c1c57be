/*
 * Plays a caller from prepared strings, with time that only adds up in waited_ms. Reads take from
 * typed; a wait moves the next due arrival into it, or else lets on_wait act, or else uses up its
 * time limit. The fault is worked out from the same state, so a line set to hang up drops once
 * typed and the arrivals are both empty.
 */
#include "fakes/fake_line.h"

#include <gtest/gtest.h>

namespace fakes {

int FakeLine::read_byte()
{
        ++uses;
        if (typed.empty())
                return -1;
        // Unsigned, so byte 0xFF is returned as 255 and not as the -1 of an empty line.
        const auto byte = static_cast<unsigned char>(typed.front());
        typed.erase(0, 1);
        return byte;
}

void FakeLine::write(std::string_view bytes)
{
        ++uses;
        // Asks state(), not fault(), which would count a second use.
        if (state() == platform::LineFault::none)
                sent += bytes;
}

int FakeLine::wait_for_input(bool with_line, int key_fd, int timeout_ms)
{
        ++waits;
        ++flushes;
        waits_with_line.push_back(with_line);
        wait_key_fds.push_back(key_fd);
        wait_timeouts.push_back(timeout_ms);
        if (with_line && !arrivals_.empty()) {
                Arrival& next = arrivals_.front();
                if (timeout_ms < 0 || next.after_ms <= timeout_ms) {
                        const int passed = next.after_ms;
                        typed += next.bytes;
                        arrivals_.pop_front();
                        waited_ms += passed;
                        return passed;
                }
                // An arrival due in 1000 ms, after a wait limited to 300, has 700 left.
                next.after_ms -= timeout_ms;
        }
        if (on_wait) {
                on_wait();
                const int passed = timeout_ms < 0 ? 60'000 : timeout_ms;
                waited_ms += passed;
                return passed;
        }
        if (timeout_ms < 0) {
                ADD_FAILURE() << "a wait without a time limit, and nothing "
                                 "left that could end it";
                throw Stalled{};
        }
        waited_ms += timeout_ms;
        return timeout_ms;
}

platform::LineFault FakeLine::fault()
{
        ++uses;
        return state();
}

platform::LineFault FakeLine::state() const
{
        if (cannot_open)
                return platform::LineFault::cannot_open;
        if (hang_up_when_read && typed.empty() && arrivals_.empty())
                return platform::LineFault::dropped;
        return platform::LineFault::none;
}

void FakeLine::arrive_later(const std::string& bytes, int after_ms)
{
        arrivals_.push_back({bytes, after_ms});
}

} // namespace fakes
