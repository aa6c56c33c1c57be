// The caller's UART on Linux: the ports of an 8250 in front of the line
// named by ROTAKEY_LINE (a device path or "fd:N"; unset, the COM port's
// device), speaking telnet on it when ROTAKEY_TELNET=1.
//
// The line is opened at the first access of the data or line status port,
// so a run that never talks to the caller never touches it. Received bytes
// wait in a queue behind the receive buffer port; bytes written to the
// transmitter holding port are buffered and sent, in order, when the buffer
// fills, before every wait and when the stand-in is destroyed.
#pragma once

#include "platform/caller_line.h"
#include "platform/telnet_filter.h"
#include "platform/uart.h"

#include <optional>
#include <string>

namespace platform {

class UartStandIn final : public Uart
{
public:
        // Installs itself as uart(); the one that main holds must outlive
        // every dialogue, so that its destructor sends what is left and puts
        // the terminal settings back on every way out of the process.
        UartStandIn();
        ~UartStandIn() override;
        UartStandIn(const UartStandIn&)            = delete;
        UartStandIn& operator=(const UartStandIn&) = delete;

        std::uint8_t read_port(std::uint16_t port) override;
        void write_port(std::uint16_t port, std::uint8_t value) override;
        void flush() override;
        int wait_for_input(bool with_line, int key_fd, int timeout_ms) override;
        LineFault fault() override;
        std::string line_name() override { return name_; }

private:
        // The line behind the ports of `port`'s UART, opened at the first
        // call; false when it could not be.
        bool line_open(std::uint16_t port)
        {
                return open_tried_ ? line_.has_value() : open_line(port);
        }
        bool open_line(std::uint16_t port);
        bool has_received() const { return next_ < received_.size(); }
        void receive();
        void send_pending(int stall_ms);

        std::optional<CallerLine> line_;
        std::optional<TelnetFilter> telnet_;
        std::string name_;
        bool open_tried_ = false;
        bool dropped_    = false;
        std::string received_; // typed bytes; those before next_ are read
        std::size_t next_           = 0;
        std::uint8_t last_received_ = 0;
        std::string pending_; // on the wire, not yet sent
        bool receive_due_        = true;
        int reads_since_receive_ = 0;
};

} // namespace platform
