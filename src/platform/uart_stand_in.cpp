#include "platform/uart_stand_in.h"

#include "platform/environment.h"
#include "platform/line_wait.h"

namespace platform {
namespace {

// Sending in blocks of this size keeps a long message file from costing a
// system call per byte, or per few bytes: a pseudo-terminal or socket takes
// a whole sysop's message file in one write.
constexpr std::size_t send_block = 64 * 1024;

// How long the last bytes may take to leave when the process ends: a line
// that takes nothing must not keep the process from ending.
constexpr int final_stall_ms = 2000;

// While the dialogue only writes, the line status port is read before every
// byte; the line is asked for new input on one read of this many, and on
// the first read after each wait.
constexpr int reads_per_receive = 4096;

// The idle limit also bounds a line that takes no output.
int stall_limit_ms()
{
        const int seconds = idle_limit_seconds();
        return seconds == 0 ? -1 : seconds * 1000;
}

} // namespace

UartStandIn::UartStandIn()
{
        set_uart(this);
}

UartStandIn::~UartStandIn()
{
        send_pending(final_stall_ms);
        line_.reset();
        if (&uart() == this)
                set_uart(nullptr);
}

bool UartStandIn::open_line(std::uint16_t port)
{
        open_tried_ = true;
        name_ = platform::line_name(static_cast<std::uint16_t>(port & ~7));
        if (auto opened = CallerLine::open(name_))
                line_.emplace(std::move(*opened));
        if (line_ && get_env("ROTAKEY_TELNET") == "1") {
                telnet_.emplace();
                pending_ = telnet_->opening();
        }
        return line_.has_value();
}

void UartStandIn::receive()
{
        receive_due_         = false;
        reads_since_receive_ = 0;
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

std::uint8_t UartStandIn::read_port(std::uint16_t port)
{
        const auto offset = static_cast<std::uint16_t>(port & 7);
        if (offset != UART_DATA && offset != UART_LINE_STATUS)
                return 0xFF;
        if (!line_open(port))
                return 0;
        if (offset == UART_DATA) {
                if (has_received())
                        last_received_ =
                            static_cast<std::uint8_t>(received_[next_++]);
                return last_received_;
        }
        if (!has_received() && !dropped_ &&
            (receive_due_ || ++reads_since_receive_ >= reads_per_receive))
                receive();
        if (has_received())
                return LSR_DATA_READY | LSR_TX_EMPTY;
        // A line that dropped takes no more bytes.
        return dropped_ ? 0 : LSR_TX_EMPTY;
}

void UartStandIn::write_port(std::uint16_t port, std::uint8_t value)
{
        if ((port & 7) != UART_DATA || !line_open(port) || dropped_)
                return;
        if (telnet_)
                TelnetFilter::encode(value, pending_);
        else
                pending_ += static_cast<char>(value);
        if (pending_.size() >= send_block)
                send_pending(stall_limit_ms());
}

void UartStandIn::send_pending(int stall_ms)
{
        if (line_ && !dropped_ && !pending_.empty() &&
            !line_->write_all(pending_, stall_ms))
                dropped_ = true;
        pending_.clear();
}

void UartStandIn::flush()
{
        send_pending(stall_limit_ms());
}

int UartStandIn::wait_for_input(bool with_line, int key_fd, int timeout_ms)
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

LineFault UartStandIn::fault()
{
        if (open_tried_ && !line_)
                return LineFault::cannot_open;
        if (dropped_ && !has_received())
                return LineFault::dropped;
        return LineFault::none;
}

} // namespace platform
