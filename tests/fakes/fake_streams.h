// Standard output and error for tests: recorded, and the output shown on a
// text screen as ANSI.SYS would show it.
#pragma once

#include "platform/console/ansi_sys.h"
#include "platform/console/console.h"

#include <string>
#include <vector>

namespace fakes {

class FakeStreams : public platform::StandardStreams
{
public:
        explicit FakeStreams(platform::TextScreen& shown_on);
        FakeStreams(const FakeStreams&)            = delete;
        FakeStreams& operator=(const FakeStreams&) = delete;

        void write_stdout(std::string_view bytes) override;
        void write_stderr_line(std::string_view text) override
        {
                stderr_lines.emplace_back(text);
        }
        void write_after_screen(std::string_view text) override
        {
                after_screen_lines.emplace_back(text);
        }

        // As written, before text mode.
        std::string stdout_bytes;
        std::vector<std::string> stderr_lines;
        std::vector<std::string> after_screen_lines;

private:
        platform::AnsiSys ansi_;
};

} // namespace fakes
