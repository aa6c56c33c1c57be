#include "platform/line/telnet_filter.h"

namespace platform {
namespace {

constexpr std::uint8_t cr  = 0x0D;
constexpr std::uint8_t lf  = 0x0A;
constexpr std::uint8_t nul = 0x00;

bool we_support(std::uint8_t option)
{
        return option == telnet::option_binary ||
               option == telnet::option_echo || option == telnet::option_sga;
}

// The client may send binary and leave out go-ahead; its echo is refused,
// since the server echoes.
bool they_may(std::uint8_t option)
{
        return option == telnet::option_binary || option == telnet::option_sga;
}

void append_command(std::string& out, std::uint8_t verb, std::uint8_t option)
{
        out += static_cast<char>(telnet::telnet_iac);
        out += static_cast<char>(verb);
        out += static_cast<char>(option);
}

} // namespace

std::string TelnetFilter::opening()
{
        std::string out;
        for (const std::uint8_t option :
             {telnet::option_echo, telnet::option_sga, telnet::option_binary}) {
                ours_[option] = Option::want_yes;
                append_command(out, telnet::telnet_will, option);
        }
        theirs_[telnet::option_binary] = Option::want_yes;
        append_command(out, telnet::telnet_do, telnet::option_binary);
        return out;
}

void TelnetFilter::encode(std::uint8_t byte, std::string& wire)
{
        if (byte == telnet::telnet_iac)
                wire += static_cast<char>(telnet::telnet_iac);
        wire += static_cast<char>(byte);
}

void TelnetFilter::receive(std::uint8_t byte, std::string& typed,
                           std::string& reply)
{
        switch (parse_) {
        case Parse::data:
                if (byte == telnet::telnet_iac) {
                        parse_ = Parse::command;
                } else if (after_cr_ && (byte == lf || byte == nul)) {
                        after_cr_ = false;
                } else {
                        typed += static_cast<char>(byte);
                        after_cr_ = byte == cr;
                }
                return;
        case Parse::command:
                command(byte, typed);
                return;
        case Parse::option:
                negotiate(verb_, byte, reply);
                parse_ = Parse::data;
                return;
        case Parse::subnegotiation:
                if (byte == telnet::telnet_iac)
                        parse_ = Parse::subnegotiation_iac;
                return;
        case Parse::subnegotiation_iac:
                // IAC IAC is a data byte of the subnegotiation; IAC SE ends
                // it; any other command ends a subnegotiation that the client
                // never closed, and is taken as that command.
                if (byte == telnet::telnet_iac)
                        parse_ = Parse::subnegotiation;
                else if (byte == telnet::telnet_se)
                        parse_ = Parse::data;
                else
                        command(byte, typed);
                return;
        }
}

void TelnetFilter::command(std::uint8_t byte, std::string& typed)
{
        switch (byte) {
        case telnet::telnet_iac:
                typed += static_cast<char>(telnet::telnet_iac);
                after_cr_ = false;
                parse_    = Parse::data;
                return;
        case telnet::telnet_will:
        case telnet::telnet_wont:
        case telnet::telnet_do:
        case telnet::telnet_dont:
                verb_  = byte;
                parse_ = Parse::option;
                return;
        case telnet::telnet_sb:
                parse_ = Parse::subnegotiation;
                return;
        default:
                // NOP, go-ahead, break, interrupt and the rest mean nothing
                // to a password prompt.
                parse_ = Parse::data;
                return;
        }
}

void TelnetFilter::negotiate(std::uint8_t verb, std::uint8_t option,
                             std::string& reply)
{
        const bool about_us =
            verb == telnet::telnet_do || verb == telnet::telnet_dont;
        const bool enable =
            verb == telnet::telnet_do || verb == telnet::telnet_will;
        Option& state = about_us ? ours_[option] : theirs_[option];
        const std::uint8_t agree =
            about_us ? telnet::telnet_will : telnet::telnet_do;
        const std::uint8_t refuse =
            about_us ? telnet::telnet_wont : telnet::telnet_dont;
        const bool supported = about_us ? we_support(option) : they_may(option);

        if (enable) {
                if (state == Option::want_yes) {
                        state = Option::yes;
                } else if (state == Option::no) {
                        if (supported) {
                                state = Option::yes;
                                append_command(reply, agree, option);
                        } else {
                                append_command(reply, refuse, option);
                        }
                }
        } else {
                if (state == Option::yes)
                        append_command(reply, refuse, option);
                state = Option::no;
        }
}

} // namespace platform
