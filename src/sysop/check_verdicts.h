// How rotakey --check shows its verdicts: each in lines that fit the
// terminal's 80 columns, and a summary at the end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class VerdictKind { ok, note, problem };

// The columns a check's lines may fill.
constexpr std::size_t check_width = 80;

// The lines of one verdict: the kind's word in a column of its own, then
// the text, broken at blanks so that each line fits `width` columns, with
// the lines after the first indented under the text. A word too long for
// a line of its own (a long path) is broken after a path separator, else
// where the line ends.
std::vector<std::string> verdict_lines(VerdictKind kind,
                                       const std::string& text,
                                       std::size_t width = check_width);

// "2 problems, 1 note": the problems always ("no problems" when there are
// none), the notes when there are some.
std::string check_summary(int problems, int notes);
