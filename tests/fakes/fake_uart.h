// A UART for tests: the caller's bytes come from strings, the bytes sent and
// every port access are recorded, and a wait passes time at once.
#pragma once

#include "platform/uart.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fakes {

class FakeUart : public platform::Uart
{
public:
        // Thrown by a wait when no input could ever come: the test fails
        // rather than hang.
        struct Stalled
        {
        };

        struct Access
        {
                bool write;
                std::uint16_t port;
                std::uint8_t value; // the byte written, or the byte read
        };

        // Installs itself; the destructor puts the detached UART back.
        FakeUart();
        ~FakeUart() override;
        FakeUart(const FakeUart&)            = delete;
        FakeUart& operator=(const FakeUart&) = delete;

        std::uint8_t read_port(std::uint16_t port) override;
        void write_port(std::uint16_t port, std::uint8_t value) override;
        void flush() override { ++flushes; }
        int wait_for_input(bool with_line, int key_fd, int timeout_ms) override;
        platform::LineFault fault() override;
        std::string line_name() override { return name; }

        // Bytes that arrive during a later wait, `after_ms` into it; each
        // call queues one arrival, delivered in order.
        void arrive_later(const std::string& bytes, int after_ms = 1000);

        // Whether any port was read or written.
        bool touched() const { return !accesses.empty(); }

        std::uint16_t base = 0x2F8; // the ports the fake answers
        std::string typed;          // waiting behind the receive buffer
        std::string sent;           // written to the transmitter
        std::vector<Access> accesses;
        // The line drops once `typed` and every arrival are read.
        bool hang_up_when_read = false;
        bool cannot_open       = false;
        // Line status reads that show the transmitter busy before each byte.
        int busy_reads_per_byte = 0;
        std::string name        = "/dev/ttyFAKE";
        // Called in a wait that no arrival ends, as the time passes: it may
        // queue keys or bytes. Such a wait takes its whole time limit, or a
        // minute without one.
        std::function<void()> on_wait;

        int waits      = 0;
        long waited_ms = 0;
        int flushes    = 0;
        std::vector<bool> waits_with_line; // the with_line of each wait
        std::vector<int> wait_key_fds;     // the key_fd of each wait
        std::vector<int> wait_timeouts;    // the timeout_ms of each wait

private:
        struct Arrival
        {
                std::string bytes;
                int after_ms;
        };
        std::deque<Arrival> arrivals_;
        int status_reads_since_write_ = 0;
};

} // namespace fakes
