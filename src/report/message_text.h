// The host's message text files: ten messages to a file, one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Where a message lies: the number of its text file and its place (0 to 9)
// in it.
struct MessagePlace
{
        int file_number;
        int place;
};

// The place of the message that follows message `last_number`. Message n
// lies in file (n - 1) / 10 + 1 at place (n - 1) mod 10; the message after
// 65535 is numbered 0 but still goes where message 65536 would.
MessagePlace place_after(std::uint16_t last_number);

// The message area path followed by GTMSGS\ and the five-digit file number.
std::string message_file_name(const std::string& area_path, int file_number);

// One message as it is appended to its text file, with LF line ends (the
// text stream writes each as CR LF): the 18h "SOM" line with the place, the
// title box in code page 437 and the report text.
std::string message_text(int place, std::string_view report);

// The most bytes that one message of ours takes in its text file, every LF
// written as CR LF:
//   before the report: 18h "SOM9", CR LF, CR LF, three box lines of 62
//   bytes, CR LF                                                       197
//   the report of a change, each line led by a blank, every field at its
//   widest (a number 11 characters, the name 30, a password 20):
//     "        Rotakey Execution Completed on %d-%02d-%d at %d:%02d\n\n" 106
//     "   %s Has Changed Password From %s to %s\n\n"                      109
//     "\n     Sincerely,\n\n    "                                          26
//     "Rotakey 1.00"                                                    13
//   the line end after the report                                        2
// 453 in all, rounded up.
constexpr std::size_t longest_message_bytes = 512;
