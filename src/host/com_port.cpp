#include "host/com_port.h"

std::uint16_t uart_base_for(std::int16_t com_port)
{
        return com_port == 1 ? COM1_BASE : COM2_BASE;
}

std::string com_port_name(std::uint16_t base)
{
        return base == COM1_BASE ? "COM1" : "COM2";
}
