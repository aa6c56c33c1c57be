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
                return platform::LSR_TX_EMPTY;
        return 0;
}

void FuzzLine::write_port(std::uint16_t port, std::uint8_t value)
{
        if (port == base_ + platform::UART_DATA)
                sent += static_cast<char>(value);
}

} // namespace fuzz
