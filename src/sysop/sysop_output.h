// What the sysop's commands print: plain lines on standard output, a reason
// on standard error when they stop.
#pragma once

#include <string>
#include <string_view>

// Bytes of the host's records as this terminal or file shows them: UTF-8
// when the locale says so, ASCII otherwise.
std::string shown_text(std::string_view cp437);

// A count and its noun, singular for one: "1 record", "2 records".
std::string counted(long long count, const char* one, const char* many);

// One line on standard output.
void print_line(const std::string& line);

// "rotakey: " and the message on standard error, then the end of the
// process with `exit_code`.
[[noreturn]] void sysop_stop(const std::string& message, int exit_code);
