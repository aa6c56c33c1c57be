#include "dialogue/serial_io.h"

#include "platform/console.h"
#include "platform/uart.h"
#include "services/run_state.h"

#include <cstdint>

namespace {

constexpr char LF = '\n';
constexpr char CR = '\r';

bool is_local()
{
        return run_state.is_local != 0;
}

std::uint16_t port(std::uint16_t offset)
{
        return static_cast<std::uint16_t>(run_state.uart_base + offset);
}

// The UART has no way to say that the line behind it is gone: a line that
// cannot be opened or has dropped shows neither a received byte nor an
// empty transmitter, and the stand-in is asked why when a wanted status bit
// is missing. A received byte is never lost to this: a dropped line counts
// as dropped only once nothing is left to read.
bool line_works(platform::Uart& uart)
{
        return uart.fault() == platform::LineFault::none;
}

std::uint8_t line_status(platform::Uart& uart)
{
        return uart.read_port(port(platform::UART_LINE_STATUS));
}

// Every byte waits for the transmitter, the CR after a LF included; a line
// that is gone takes none.
void transmit(platform::Uart& uart, char byte)
{
        while (!(line_status(uart) & platform::LSR_TX_EMPTY))
                if (!line_works(uart))
                        return;
        uart.write_port(port(platform::UART_DATA),
                        static_cast<std::uint8_t>(byte));
}

} // namespace

std::optional<CallerGone> line_gone()
{
        if (is_local())
                return std::nullopt;
        platform::Uart& uart = platform::uart();
        line_status(uart);
        switch (uart.fault()) {
        case platform::LineFault::none:
                break;
        case platform::LineFault::cannot_open:
                return CallerGone{CallerGone::Why::line_not_opened,
                                  uart.line_name()};
        case platform::LineFault::dropped:
                return CallerGone{CallerGone::Why::went_away,
                                  "*ERROR* Caller Connection Lost"};
        }
        return std::nullopt;
}

int uart_data_ready()
{
        if (is_local())
                return 0;
        return line_status(platform::uart()) & platform::LSR_DATA_READY;
}

int uart_tx_empty()
{
        if (is_local())
                return 0;
        return line_status(platform::uart()) & platform::LSR_TX_EMPTY;
}

int uart_read_data()
{
        if (is_local())
                return 0xFF;
        return platform::uart().read_port(port(platform::UART_DATA));
}

int line_get_char()
{
        if (is_local() || !uart_data_ready())
                return -1;
        return uart_read_data();
}

void line_put_char(char byte)
{
        if (is_local())
                return;
        platform::Uart& uart = platform::uart();
        transmit(uart, byte);
        if (byte == LF)
                transmit(uart, CR);
}

void line_put_string(std::string_view text)
{
        if (is_local())
                return;
        for (const char byte : text) {
                if (byte == '\0')
                        return;
                line_put_char(byte);
                if (byte == LF)
                        line_put_char(CR);
        }
}

int local_get_key()
{
        platform::Keyboard& keyboard = platform::keyboard();
        if (!keyboard.key_waiting())
                return -1;
        return keyboard.read_char();
}

void show_text(std::string_view text)
{
        platform::standard_streams().write_stdout(text);
        line_put_string(text);
}

void flush_line()
{
        if (!is_local())
                platform::uart().flush();
}
