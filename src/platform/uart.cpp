#include "platform/uart.h"

#include "platform/line_wait.h"

namespace platform {
namespace {

// Stands in until a UART is installed: there is no line behind its ports.
class DetachedUart final : public Uart
{
public:
        std::uint8_t read_port(std::uint16_t) override { return 0; }
        void write_port(std::uint16_t, std::uint8_t) override {}
        void flush() override {}
        int wait_for_input(bool, int key_fd, int timeout_ms) override
        {
                return wait_for_descriptors(-1, key_fd, timeout_ms);
        }
        LineFault fault() override { return LineFault::cannot_open; }
        std::string line_name() override { return "COM"; }
};

DetachedUart detached;

} // namespace

Uart* detail::installed_uart = &detached;

void set_uart(Uart* u)
{
        detail::installed_uart = u != nullptr ? u : &detached;
}

} // namespace platform
