// The 8250-family UART of the caller's line, reached through its I/O ports.
// Only the receive buffer and transmitter holding port (the base) and the
// line status port (base + 5) exist for the system; what stands behind them
// is a serial device, a pseudo-terminal or a socket (see uart_stand_in.h),
// or a fake in the tests.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

constexpr std::uint16_t UART_DATA = 0; // receive buffer / transmitter holding
constexpr std::uint16_t UART_LINE_STATUS = 5;
constexpr std::uint8_t LSR_DATA_READY    = 0x01;
constexpr std::uint8_t LSR_TX_EMPTY      = 0x20;

// What became of the line behind the ports. A UART chip cannot say this:
// while the line is faulty, the line status shows neither a received byte
// nor an empty transmitter, and the dialogue asks here why.
enum class LineFault {
        none,
        cannot_open, // the line could not be opened: nothing was sent
        dropped, // hang-up, end of stream or I/O error, nothing left to read
};

class Uart
{
public:
        virtual ~Uart() = default;

        virtual std::uint8_t read_port(std::uint16_t port)              = 0;
        virtual void write_port(std::uint16_t port, std::uint8_t value) = 0;

        // Sends every byte written so far. Due before the program waits,
        // pauses or ends.
        virtual void flush() = 0;

        // Flushes, then sleeps until the line (only when `with_line`: a
        // local caller's line is never touched) or the keyboard descriptor
        // `key_fd` (-1 for none) may have input, or `timeout_ms` (-1 for no
        // limit) has passed. Gives the milliseconds slept. It may return
        // early, with nothing to read.
        virtual int wait_for_input(bool with_line, int key_fd,
                                   int timeout_ms) = 0;

        virtual LineFault fault() = 0;

        // The line as the sysop named it (ROTAKEY_LINE, or the COM device),
        // for the notice when it cannot be opened.
        virtual std::string line_name() = 0;
};

namespace detail {
extern Uart* installed_uart;
}

// The UART in use. Until one is installed, a UART without a line stands in:
// its line cannot be opened. Inline: the dialogue asks for it at every byte.
inline Uart& uart()
{
        return *detail::installed_uart;
}
void set_uart(Uart* u);

} // namespace platform
