// The caller's line input: one line of at most 20 characters, ended by Enter.
#pragma once

#include <array>
#include <cstddef>

constexpr std::size_t LINE_INPUT_LIMIT = 20;

// Up to 20 characters and a terminating zero byte.
using LineBuffer = std::array<char, LINE_INPUT_LIMIT + 1>;

// Reads keys (next_caller_key) until CR, echoing each to the local screen
// and the caller's line: CR as a newline (LF CR CR on the line), BS as BS
// blank BS locally and one BS on the line, and every stored character as a
// '*', since the line holds a password. BS removes the last character; a
// 21st is neither stored nor echoed. The text ends at the first zero byte
// and is upper-cased (a to z only).
void read_line(LineBuffer& buffer);
