// The caller's line on Linux: the device or descriptor that the sysop named
// (see caller_line.h), speaking telnet on it when the settings say so.
//
// The line is opened at the first read, write or look at its fault, so a
// run that never talks to the caller never touches it. Bytes written are
// buffered and sent, in order, when the buffer fills, before every wait and
// when the stream is destroyed.
#pragma once

#include "platform/line/caller_line.h"
#include "platform/line/line_stream.h"
#include "platform/line/settings_check.h"
#include "platform/line/telnet_filter.h"

#include <optional>
#include <string>

namespace platform {

class CallerStream final : public LineStream
{
public:
        // `name` as line_name gives it. The one that the run holds must
        // outlive every dialogue, so that its destructor sends what is left
        // and puts the terminal settings back.
        CallerStream(std::string name, const LineSettings& settings);
        ~CallerStream() override;
        CallerStream(const CallerStream&)            = delete;
        CallerStream& operator=(const CallerStream&) = delete;

        int read_byte() override;
        void write(std::string_view bytes) override;
        void flush() override;
        void flush_last() override;
        int wait_for_input(bool with_line, int key_fd, int timeout_ms) override;
        LineFault fault() override;
        std::string name() override { return name_; }
        std::optional<FileFailure> open_failure() const override
        {
                return open_failure_;
        }

private:
        // Opened at the first call; false when it could not be.
        bool line_open() { return open_tried_ ? line_.has_value() : open(); }
        bool open();
        bool has_received() const { return next_ < received_.size(); }
        void look_for_input();
        void receive();
        void send_pending(int stall_ms);
        int stall_limit_ms() const;

        std::optional<CallerLine> line_;
        std::optional<FileFailure> open_failure_;
        std::optional<TelnetFilter> telnet_;
        std::string name_;
        LineSettings settings_;
        bool open_tried_ = false;
        bool dropped_    = false;
        std::string received_; // typed bytes; those before next_ are read
        std::size_t next_ = 0;
        std::string pending_; // on the wire, not yet sent
        bool receive_due_        = true;
        int looks_since_receive_ = 0;
};

} // namespace platform
