// One record of the host's message index MESSAGE.CTL: the header of one
// message of the area.
#pragma once

#include "platform/dos/record_bytes.h"
#include "platform/process/clock.h"

#include <array>
#include <cstdint>
#include <string_view>

// Byte layout, little-endian, no gaps. Only the fields the system writes
// are named after their use; the rest hold values the host expects there.
//   offset size field
//        0    1 status      0 for a message the system posts
//        1    2 number      the message number, 1 to 65535, then 0
//        3   31 sender      zero-terminated
//       34   31 recipient   terminated only when shorter than 31
//       65   31 subject     zero-terminated
//       96   11 date        " M-DD-YY" and a terminator in the first 9
//                           bytes; the last 2 are cleared first, so that
//                           the terminator of a three-digit year falls
//                           into them
//      107    6 time        "HH:MM", zero-terminated
//      113    1 weekday     0 Sunday to 6 Saturday
//      114    1 host_114    0
//      115    1 host_115    0
//      116    2 host_116    3
//      118    1 host_118    1
//      119    1 host_119    0
//      120    8 host_120    0 in every byte
namespace message_header {
constexpr std::size_t status    = 0;
constexpr std::size_t number    = 1;
constexpr std::size_t sender    = 3;
constexpr std::size_t recipient = 34;
constexpr std::size_t subject   = 65;
constexpr std::size_t date      = 96;
constexpr std::size_t time      = 107;
constexpr std::size_t weekday   = 113;
constexpr std::size_t host_114  = 114;
constexpr std::size_t host_115  = 115;
constexpr std::size_t host_116  = 116;
constexpr std::size_t host_118  = 118;
constexpr std::size_t host_119  = 119;
constexpr std::size_t host_120  = 120;
constexpr std::size_t size      = 128;
static_assert(host_120 + 8 == size);
} // namespace message_header

struct MessageHeader
{
        std::uint8_t status  = 0;
        std::uint16_t number = 0;
        platform::TextField<31> sender{};
        platform::TextField<31> recipient{};
        platform::TextField<31> subject{};
        platform::TextField<11> date{};
        platform::TextField<6> time{};
        std::uint8_t weekday   = 0;
        std::uint8_t host_114  = 0;
        std::uint8_t host_115  = 0;
        std::uint16_t host_116 = 0;
        std::uint8_t host_118  = 0;
        std::uint8_t host_119  = 0;
        std::array<std::uint8_t, 8> host_120{};
};

using MessageHeaderBytes = std::array<std::uint8_t, message_header::size>;

MessageHeaderBytes encode_message_header(const MessageHeader& header);
MessageHeader decode_message_header(const MessageHeaderBytes& bytes);

// The header of the message that follows `last`, built on a copy of it: the
// next number (65535 wraps to 0), "Rotakey" to the sysop (at most 31
// characters of the name), the subject, and the date and time of `now`.
// Bytes after a text's terminator keep their values from `last`.
MessageHeader next_message_header(const MessageHeader& last,
                                  std::string_view sysop_name,
                                  const platform::LocalTime& now);
