#include "platform/line/caller_stream.h"

#include "platform/line/line_wait.h"

#include <utility>

namespace platform {
namespace {

// Sending in blocks of this size keeps a long message file from costing a
// system call per byte, or per few bytes: a pseudo-terminal or socket takes
// a whole sysop's message file in one write.
constexpr std::size_t send_block = 64 * 1024;

// How long the last bytes may take to leave when the process ends: a line
// that takes nothing must not keep the process from ending.
constexpr int final_stall_ms = 2000;

// How long the last words to a caller may wait for a line that takes
// nothing (a modem held by flow control, a client that stopped reading).
constexpr int last_word_stall_ms = 10'000;

// The line is looked at before every byte read or written and before its
// fault is told. While nothing typed is waiting, it is asked for new input
// at the first look after each wait and on one look of this many, so that
// a long output still answers telnet requests and notices a hang-up.
constexpr int looks_per_receive = 4096;

} // namespace

CallerStream::CallerStream(std::string name, const LineSettings& settings)
    : name_(std::move(name)), settings_(settings)
{
}

CallerStream::~CallerStream()
{
        send_pending(final_stall_ms);
}

bool CallerStream::open()
{
        open_tried_ = true;
        if (auto opened = CallerLine::open(name_))
                line_.emplace(std::move(*opened));
        else
                open_failure_ = opened.failure();
        if (line_ && settings_.telnet) {
                telnet_.emplace();
                pending_ = telnet_->opening();
        }
        return line_.has_value();
}

void CallerStream::receive()
{
        receive_due_         = false;
        looks_since_receive_ = 0;
        if (!has_received()) {
                received_.clear();
                next_ = 0;
        }
        std::string raw;
        if (!line_->read_available(raw))
                dropped_ = true;
        if (!telnet_) {
                received_ += raw;
                return;
        }
        for (const char byte : raw)
                telnet_->receive(static_cast<std::uint8_t>(byte), received_,
                                 pending_);
}

void CallerStream::look_for_input()
{
        if (!has_received() && !dropped_ &&
            (receive_due_ || ++looks_since_receive_ >= looks_per_receive))
                receive();
}

int CallerStream::read_byte()
{
        if (!line_open())
                return -1;
        look_for_input();
        if (!has_received())
                return -1;
        return static_cast<std::uint8_t>(received_[next_++]);
}

void CallerStream::write(std::string_view bytes)
{
        for (const char byte : bytes) {
                if (!line_open())
                        return;
                look_for_input();
                // A line that dropped takes no more bytes.
                if (dropped_)
                        return;
                if (telnet_)
                        TelnetFilter::encode(static_cast<std::uint8_t>(byte),
                                             pending_);
                else
                        pending_ += byte;
                if (pending_.size() >= send_block)
                        send_pending(stall_limit_ms());
        }
}

void CallerStream::send_pending(int stall_ms)
{
        if (line_ && !dropped_ && !pending_.empty() &&
            !line_->write_all(pending_, stall_ms))
                dropped_ = true;
        pending_.clear();
}

// The idle limit also bounds a line that takes no output.
int CallerStream::stall_limit_ms() const
{
        const int seconds = settings_.idle_seconds;
        return seconds == 0 ? -1 : seconds * 1000;
}

void CallerStream::flush()
{
        send_pending(stall_limit_ms());
}

void CallerStream::flush_last()
{
        send_pending(last_word_stall_ms);
}

int CallerStream::wait_for_input(bool with_line, int key_fd, int timeout_ms)
{
        int line_fd = -1;
        if (with_line && line_ && !dropped_) {
                flush();
                if (has_received())
                        return 0;
                line_fd      = line_->fd();
                receive_due_ = true;
        }
        return wait_for_descriptors(line_fd, key_fd, timeout_ms);
}

LineFault CallerStream::fault()
{
        if (!line_open())
                return LineFault::cannot_open;
        look_for_input();
        if (dropped_ && !has_received())
                return LineFault::dropped;
        return LineFault::none;
}

} // namespace platform
