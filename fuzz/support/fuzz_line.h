// The caller's line for the fuzz targets: the transmitter is always empty,
// nothing is ever received, and the bytes sent are kept.
#pragma once

#include "platform/uart.h"

#include <string>

namespace fuzz {

class FuzzLine final : public platform::Uart
{
public:
        // Installs itself; the destructor puts the detached UART back.
        explicit FuzzLine(std::uint16_t base);
        ~FuzzLine() override;
        FuzzLine(const FuzzLine&)            = delete;
        FuzzLine& operator=(const FuzzLine&) = delete;

        std::uint8_t read_port(std::uint16_t port) override;
        void write_port(std::uint16_t port, std::uint8_t value) override;
        void flush() override {}
        int wait_for_input(bool, int, int timeout_ms) override
        {
                return timeout_ms < 0 ? 0 : timeout_ms;
        }
        platform::LineFault fault() override
        {
                return platform::LineFault::none;
        }
        std::string line_name() override { return "FUZZ"; }

        std::string sent;

private:
        std::uint16_t base_;
};

} // namespace fuzz
