/*
 * Turns a configured port number into its name, UART base or Linux device by picking one of two
 * constant records, so the three answers for one number always describe the same port.
 */
#include "host/com_port.h"

namespace {

struct ComPort
{
        const char* name;
        const char* uart_base;
        const char* device;
};

constexpr ComPort com1{"COM1", "3F8h", "/dev/ttyS0"};
constexpr ComPort com2{"COM2", "2F8h", "/dev/ttyS1"};

const ComPort& named_port(std::int16_t com_port)
{
        return com_port == 1 ? com1 : com2;
}

} // namespace

std::string com_port_name(std::int16_t com_port)
{
        return named_port(com_port).name;
}

std::string uart_base_text(std::int16_t com_port)
{
        return named_port(com_port).uart_base;
}

std::string com_device(std::int16_t com_port)
{
        return named_port(com_port).device;
}
