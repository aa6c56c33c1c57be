/*
 * Stands in for the serial hardware by installing itself as the current UART for as long as it
 * lives. Bytes move from `arrivals_` to `typed` during a wait and leave `typed` one at a time
 * through the data port; written bytes collect in `sent`. Time is only a sum in `waited_ms`, so
 * nothing sleeps. The line status and `fault()` are worked out afresh from these queues and the
 * test's switches.
 */
#include "fakes/fake_uart.h"

#include <gtest/gtest.h>

namespace fakes {

FakeUart::FakeUart()
{
        platform::set_uart(this);
}

FakeUart::~FakeUart()
{
        platform::set_uart(nullptr);
}

std::uint8_t FakeUart::read_port(std::uint16_t port)
{
        // A data port read with nothing typed, or a port not handled here, gives FFh, and is still
        // recorded.
        std::uint8_t value = 0xFF;
        if (port == base + platform::UART_DATA && !typed.empty()) {
                value = static_cast<std::uint8_t>(typed.front());
                typed.erase(0, 1);
        } else if (port == base + platform::UART_LINE_STATUS) {
                value = typed.empty() ? 0 : platform::LSR_DATA_READY;
                // A faulty line shows no empty transmitter either.
                if (status_reads_since_write_++ >= busy_reads_per_byte &&
                    fault() == platform::LineFault::none)
                        value |= platform::LSR_TX_EMPTY;
        }
        accesses.push_back({false, port, value});
        return value;
}

void FakeUart::write_port(std::uint16_t port, std::uint8_t value)
{
        accesses.push_back({true, port, value});
        if (port == base + platform::UART_DATA) {
                sent += static_cast<char>(value);
                // Restarts the busy count: with `busy_reads_per_byte` at 2, the next two status
                // reads show a busy transmitter and the third an empty one.
                status_reads_since_write_ = 0;
        }
}

int FakeUart::wait_for_input(bool with_line, int key_fd, int timeout_ms)
{
        ++waits;
        ++flushes;
        waits_with_line.push_back(with_line);
        wait_key_fds.push_back(key_fd);
        wait_timeouts.push_back(timeout_ms);
        // Only a wait that watches the line brings the next arrival closer; a wait for keys alone
        // leaves it where it was.
        if (with_line && !arrivals_.empty()) {
                Arrival& next = arrivals_.front();
                if (timeout_ms < 0 || next.after_ms <= timeout_ms) {
                        // Copied out because `pop_front` destroys the element that `next` refers
                        // to.
                        const int passed = next.after_ms;
                        typed += next.bytes;
                        arrivals_.pop_front();
                        waited_ms += passed;
                        return passed;
                }
                // Not due yet: an arrival 1000 ms away has 700 ms left after a 300 ms wait.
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

platform::LineFault FakeUart::fault()
{
        if (cannot_open)
                return platform::LineFault::cannot_open;
        // A hang-up shows only after the last byte is read, so the program still gets what came
        // before it.
        if (hang_up_when_read && typed.empty() && arrivals_.empty())
                return platform::LineFault::dropped;
        return platform::LineFault::none;
}

void FakeUart::arrive_later(const std::string& bytes, int after_ms)
{
        arrivals_.push_back({bytes, after_ms});
}

} // namespace fakes
