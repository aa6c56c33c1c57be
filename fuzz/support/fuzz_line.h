// The caller's line for the fuzz targets: the transmitter is always empty,
// the caller's bytes come from a string, and the bytes sent are kept.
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
        // No time passes: every byte there is has arrived already.
        int wait_for_input(bool, int, int timeout_ms) override
        {
                return timeout_ms < 0 ? 0 : timeout_ms;
        }
        platform::LineFault fault() override;
        std::string line_name() override { return "FUZZ"; }

        std::string typed; // what the caller sends, not yet read
        std::string sent;
        // The line drops once `typed` is read, so a dialogue always ends.
        bool hang_up_when_read = false;

private:
        std::uint16_t base_;
};

} // namespace fuzz
