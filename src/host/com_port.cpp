#include "host/com_port.h"

std::uint16_t uart_base_for(std::int16_t com_port)
{
        return com_port == 1 ? com1_base : com2_base;
}

std::string com_port_name(std::uint16_t base)
{
        return base == com1_base ? "COM1" : "COM2";
}
