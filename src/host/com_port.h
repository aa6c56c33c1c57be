// Which serial port the configured COM Port names: 1 is COM1; 2, and any
// other value the editor can leave in the record, is COM2.
#pragma once

#include <cstdint>
#include <string>

// "COM1" or "COM2".
std::string com_port_name(std::int16_t com_port);

// The base port of the port's UART as the sysop knows it: "3F8h" or "2F8h".
std::string uart_base_text(std::int16_t com_port);

// The Linux device of the port, the caller's line when ROTAKEY_LINE names
// none: /dev/ttyS0 for COM1, /dev/ttyS1 for COM2.
std::string com_device(std::int16_t com_port);
