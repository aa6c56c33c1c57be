/*
 * Runs the record's port number through the three lookups that name the port, its UART base and
 * its Linux device, and checks that they agree on one port. The rows 0, 3, 4 and -1 pin the
 * fallback: an out-of-range number gives COM2, 2F8h and /dev/ttyS1 rather than an error.
 */
#include "host/com_port.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// 1 is COM1; 2, and whatever else the record holds, COM2.
TEST(ComPort, EachValueNamesCom1OrCom2)
{
        const struct
        {
                std::int16_t com_port;
                const char* name;
                const char* uart_base;
                const char* device;
        } cases[] = {
            {1,  "COM1", "3F8h", "/dev/ttyS0"},
            {2,  "COM2", "2F8h", "/dev/ttyS1"},
            {0,  "COM2", "2F8h", "/dev/ttyS1"},
            {3,  "COM2", "2F8h", "/dev/ttyS1"},
            {4,  "COM2", "2F8h", "/dev/ttyS1"},
            {-1, "COM2", "2F8h", "/dev/ttyS1"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.com_port);
                EXPECT_EQ(com_port_name(c.com_port), c.name);
                EXPECT_EQ(uart_base_text(c.com_port), c.uart_base);
                EXPECT_EQ(com_device(c.com_port), c.device);
        }
}

} // namespace
