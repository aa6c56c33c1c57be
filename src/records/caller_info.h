// The caller on line, as the host describes it in GTUSER.BBS.
#pragma once

#include "platform/dos/file_failure.h"
#include "platform/dos/record_bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Filled once by read_caller_info, read-only afterwards. Every text field is
// zero-terminated; a word longer than its field is cut to fit.
struct CallerInfo
{
        platform::TextField<3> lead_word{}; // kept, nothing reads it
        platform::TextField<25> first_name{};
        platform::TextField<25> last_name{};
        platform::TextField<100> extra_word{}; // kept, nothing reads it
        platform::TextField<10> baud{};        // line speed, or LOCAL...
        platform::TextField<10> port_word{};   // "LOCAL" for a local caller
        std::int16_t ansi = 0;                 // terminal-mode word ANSI...
        platform::TextField<10> trailer{};     // spaces dropped; kept
};

// Decodes the words of GTUSER.BBS from its text as text mode gives it (CR
// already dropped, the text ending at a Ctrl-Z or the end of the file).
CallerInfo decode_caller_info(std::string_view text);

// True when the fifth word says the caller sits at the local console.
bool is_local_caller(const CallerInfo& info);

// The caller information file at `path` (the host path's GTUSER.BBS); none
// and why when it cannot be opened or read.
platform::OrFailure<CallerInfo> read_caller_info(const std::string& path);

// The caller name that USER.CTL is searched for: first name, one blank,
// last name.
std::string caller_name(const CallerInfo& info);
