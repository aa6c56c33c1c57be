// A caller's line for tests: the caller's bytes come from strings, the
// bytes sent are recorded, and a wait passes time at once.
#pragma once

#include "platform/line/line_stream.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fakes {

class FakeLine : public platform::LineStream
{
public:
        // Thrown by a wait when no input could ever come: the test fails
        // rather than hang.
        struct Stalled
        {
        };

        int read_byte() override;
        void write(std::string_view bytes) override;
        void flush() override { ++flushes; }
        void flush_last() override
        {
                ++flushes;
                ++last_flushes;
        }
        int wait_for_input(bool with_line, int key_fd, int timeout_ms) override;
        platform::LineFault fault() override;
        std::string name() override { return line_name; }

        // Bytes that arrive during a later wait, `after_ms` into it; each
        // call queues one arrival, delivered in order.
        void arrive_later(const std::string& bytes, int after_ms = 1000);

        // Whether the line was read, written or asked for its fault.
        bool touched() const { return uses > 0; }

        std::string typed; // come from the caller, not yet read
        std::string sent;  // taken by the line
        int uses = 0;      // reads, writes and fault questions
        // The line drops once `typed` and every arrival are read.
        bool hang_up_when_read = false;
        bool cannot_open       = false;
        std::string line_name  = "/dev/ttyFAKE";
        // Called in a wait that no arrival ends, as the time passes: it may
        // queue keys or bytes. Such a wait takes its whole time limit, or a
        // minute without one.
        std::function<void()> on_wait;

        int waits        = 0;
        long waited_ms   = 0;
        int flushes      = 0;
        int last_flushes = 0;              // of them by flush_last
        std::vector<bool> waits_with_line; // the with_line of each wait
        std::vector<int> wait_key_fds;     // the key_fd of each wait
        std::vector<int> wait_timeouts;    // the timeout_ms of each wait

private:
        platform::LineFault state() const;

        struct Arrival
        {
                std::string bytes;
                int after_ms;
        };
        std::deque<Arrival> arrivals_;
};

} // namespace fakes
