// The caller's line for the fuzz targets: the caller's bytes come from a
// string, and the bytes sent are kept.
#pragma once

#include "platform/line/line_stream.h"

#include <string>

namespace fuzz {

class FuzzLine final : public platform::LineStream
{
public:
        int read_byte() override;
        void write(std::string_view bytes) override { sent += bytes; }
        void flush() override {}
        void flush_last() override {}
        // No time passes: every byte there is has arrived already.
        int wait_for_input(bool, int, int timeout_ms) override
        {
                return timeout_ms < 0 ? 0 : timeout_ms;
        }
        platform::LineFault fault() override;
        std::string name() override { return "FUZZ"; }

        std::string typed; // what the caller sends, not yet read
        std::string sent;
        // The line drops once `typed` is read, so a dialogue always ends.
        bool hang_up_when_read = false;
};

} // namespace fuzz
