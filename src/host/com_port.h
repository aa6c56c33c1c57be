// Which UART the configured COM Port names.
#pragma once

#include <cstdint>
#include <string>

// The UART base ports of COM1 and COM2.
constexpr std::uint16_t com1_base = 0x3F8;
constexpr std::uint16_t com2_base = 0x2F8;

// The UART base port of `com_port`: 1 is COM1 (3F8h); 2, and any other
// value the editor can leave in the record, is COM2 (2F8h).
std::uint16_t uart_base_for(std::int16_t com_port);

// "COM1" or "COM2", for the UART at `base`.
std::string com_port_name(std::uint16_t base);
