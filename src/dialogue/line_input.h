// The caller's line input: one line of at most 20 characters, ended by Enter.
#pragma once

#include "dialogue/caller_gone.h"
#include "dialogue/serial_io.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

constexpr std::size_t line_input_limit = 20;

// Up to 20 characters and a terminating zero byte.
using LineBuffer = std::array<char, line_input_limit + 1>;

// Shows `prompt` to the caller, then reads keys (next_caller_key) until
// Enter, echoing to the local screen and the caller's line alike, since
// both must show what the caller can type again:
// - Enter (CR, or a bare LF) as a newline (LF CR CR on the line);
// - Backspace (BS or DEL) removes the last character, echoed BS blank BS;
// - bytes 20h to 7Eh and 80h to FEh are stored and echoed as a '*', since
//   the line holds a password; a 21st is neither stored nor echoed;
// - other control bytes, Esc and FFh, which no login prompt could take
//   again, the escape sequences of the caller's cursor and function keys
//   (whole), and local keys without a character are dropped without echo.
// When the caller idles towards the limit, a BEL and "Are You Still
// There?" are shown and the prompt again with a '*' for each character
// typed so far; the entry goes on. At the limit the caller is told goodbye
// in one line. The text is upper-cased (a to z only). Gives why the caller
// can type no more, when next_caller_key says so before the Enter; none
// when the line was read.
std::optional<CallerGone> read_line(const DialogueLine& line,
                                    LineBuffer& buffer,
                                    std::string_view prompt);
