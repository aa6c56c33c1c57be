#include "fuzz_line.h"

namespace fuzz {

FuzzLine::FuzzLine(std::uint16_t base) : base_(base)
{
        platform::set_uart(this);
}

FuzzLine::~FuzzLine()
{
        platform::set_uart(nullptr);
}

std::uint8_t FuzzLine::read_port(std::uint16_t port)
{
        if (port == base_ + platform::UART_LINE_STATUS)
                return platform::LSR_TX_EMPTY |
                       (typed.empty() ? 0 : platform::LSR_DATA_READY);
        if (port != base_ + platform::UART_DATA || typed.empty())
                return 0;
        const auto byte = static_cast<std::uint8_t>(typed.front());
        typed.erase(0, 1);
        return byte;
}

void FuzzLine::write_port(std::uint16_t port, std::uint8_t value)
{
        if (port == base_ + platform::UART_DATA)
                sent += static_cast<char>(value);
}

platform::LineFault FuzzLine::fault()
{
        if (hang_up_when_read && typed.empty())
                return platform::LineFault::dropped;
        return platform::LineFault::none;
}

} // namespace fuzz
