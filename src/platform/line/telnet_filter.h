// The telnet protocol on the caller's line, as a byte-driven filter: bytes
// from the client go in, typed characters and the answers to the client's
// option requests come out. It never sees a descriptor, so tests and fuzzers
// can feed it any string.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

namespace telnet {
constexpr std::uint8_t telnet_se   = 240;
constexpr std::uint8_t telnet_sb   = 250;
constexpr std::uint8_t telnet_will = 251;
constexpr std::uint8_t telnet_wont = 252;
constexpr std::uint8_t telnet_do   = 253;
constexpr std::uint8_t telnet_dont = 254;
constexpr std::uint8_t telnet_iac  = 255;

constexpr std::uint8_t option_binary = 0;
constexpr std::uint8_t option_echo   = 1;
constexpr std::uint8_t option_sga    = 3; // suppress go-ahead
} // namespace telnet

class TelnetFilter
{
public:
        // What the server says first: it will echo, suppress go-ahead and
        // send binary, and asks the client to send binary.
        std::string opening();

        // Takes one byte from the client. A typed character is appended to
        // `typed`; an answer to a request is appended to `reply`, to be sent
        // before anything else that follows.
        void receive(std::uint8_t byte, std::string& typed, std::string& reply);

        // Appends one outgoing byte as it goes on the wire (FFh doubled).
        static void encode(std::uint8_t byte, std::string& wire);

private:
        // Option states after RFC 1143, without the queue bit: an offer of
        // ours that is answered in kind is not answered again, so the two
        // ends never loop.
        enum class Option : std::uint8_t { no, yes, want_yes };
        enum class Parse : std::uint8_t {
                data,
                command,
                option,
                subnegotiation,
                subnegotiation_iac
        };

        void negotiate(std::uint8_t verb, std::uint8_t option,
                       std::string& reply);
        void command(std::uint8_t byte, std::string& typed);

        Parse parse_       = Parse::data;
        std::uint8_t verb_ = 0;
        bool after_cr_     = false; // a LF or NUL right after CR is dropped
        std::array<Option, 256> ours_{};   // what the server does
        std::array<Option, 256> theirs_{}; // what the client does
};

} // namespace platform
