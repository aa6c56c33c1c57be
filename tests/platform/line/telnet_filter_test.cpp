/*
 * Feeds a TelnetFilter the client's bytes one at a time and checks the two strings it adds to: the
 * characters typed and the commands to send back. The tests of incoming data call opening() first,
 * since a client's commands are then answers to those offers or changes after them. The way out is
 * encode(), a static function that needs no filter and so shares no state with the rest. One test
 * goes through the commands in bulk to show that none of their bytes ends up among the typed
 * characters.
 */
#include "platform/line/telnet_filter.h"

#include <gtest/gtest.h>

namespace {

using platform::TelnetFilter;

// Takes ints so that codes above 127 can be listed in braces; the cast turns each into one byte.
std::string bytes(std::initializer_list<int> values)
{
        std::string out;
        for (const int v : values)
                out += static_cast<char>(v);
        return out;
}

// These four verbs are followed by an option byte, so each makes a command of three bytes.
constexpr int telnet_iac = 255, telnet_dont = 254, telnet_do = 253,
              telnet_wont = 252, telnet_will = 251;
// Codes 240 to 249 make commands of two bytes, while 250 starts a subnegotiation that runs until
// 255 240. The loops further down rely on this order.
constexpr int telnet_sb = 250, telnet_se = 240, NOP = 241, GA = 249, AYT = 246;
constexpr int binary_option = 0, echo_option = 1, sga_option = 3,
              ttype_option = 24, naws_option = 31;

TEST(TelnetFilter, OpeningOffers)
{
        TelnetFilter filter;
        EXPECT_EQ(filter.opening(),
                  bytes({telnet_iac, telnet_will, echo_option, telnet_iac,
                         telnet_will, sga_option, telnet_iac, telnet_will,
                         binary_option, telnet_iac, telnet_do, binary_option}));
}

// A doubled 255 inside a subnegotiation is data and does not end it. Any other command does end it
// and is obeyed: 255 251 24 in the middle of one is answered with 255 254 24, and the "ok" after
// it is typed.
TEST(TelnetFilter, FromTheClient)
{
        const struct
        {
                const char* name;
                // Texts with a NUL inside are built with their length, as the constructor would
                // otherwise stop at the NUL.
                std::string in;
                // A CR is typed, and a single LF or NUL after it is swallowed, so CR LF LF gives
                // CR LF. A command in between does not end this: CR, 255 241, LF gives only CR. A
                // typed character does: in CR, 255 255, LF the FFh comes between, and the LF is
                // kept.
                std::string typed;
                // Only a change of state is answered, which keeps two sides from answering each
                // other for ever. The first answer to an offer gets silence: 255 254 1 turns echo
                // down without a reply. A later 255 253 1 switches it on and is answered 255 251
                // 1. Options the filter does not support are refused when asked for, and switching
                // off what is already off gets no reply.
                std::string reply;
        } cases[] = {
            {"plain text", "abc", "abc", ""},
            {"CR LF is one CR", "a\r\nb", "a\rb", ""},
            {"CR NUL is one CR", std::string("a\r\0b", 4), "a\rb", ""},
            {"a bare CR stays", "a\rb", "a\rb", ""},
            {"CR CR LF", "\r\r\n", "\r\r", ""},
            {"a LF alone is a LF", "a\nb", "a\nb", ""},
            {"a NUL alone is a NUL", std::string("\0", 1), std::string("\0", 1),
             ""},
            {"LF after a LF", "\r\n\n", "\r\n", ""},
            {"IAC IAC is FFh", bytes({'a', telnet_iac, telnet_iac, 'b'}),
             "a\xff"
             "b", ""},
            {"CR IAC IAC", bytes({'\r', telnet_iac, telnet_iac, '\n'}),
             "\r\xff\n", ""},
            {"a command between CR and LF",
             bytes({'\r', telnet_iac, NOP, '\n'}), "\r", ""},
            {"answers to the offers are not answered",
             bytes({telnet_iac, telnet_do, echo_option, telnet_iac, telnet_do,
                    sga_option, telnet_iac, telnet_do, binary_option,
                    telnet_iac, telnet_will, binary_option}),
             "", ""},
            {"a refused offer is not answered",
             bytes({telnet_iac, telnet_dont, echo_option, telnet_iac,
                    telnet_wont, binary_option}),
             "", ""},
            {"a refused offer asked for again",
             bytes({telnet_iac, telnet_dont, echo_option, telnet_iac, telnet_do,
                    echo_option}),
             "", bytes({telnet_iac, telnet_will, echo_option})},
            {"an agreed option switched off",
             bytes({telnet_iac, telnet_do, echo_option, telnet_iac, telnet_dont,
                    echo_option}),
             "", bytes({telnet_iac, telnet_wont, echo_option})},
            {"an agreed option asked for again",
             bytes({telnet_iac, telnet_do, sga_option, telnet_iac, telnet_do,
                    sga_option}),
             "", ""},
            {"the client's binary stopped",
             bytes({telnet_iac, telnet_will, binary_option, telnet_iac,
                    telnet_wont, binary_option}),
             "", bytes({telnet_iac, telnet_dont, binary_option})},
            {"other options of ours are refused",
             bytes({telnet_iac, telnet_do, ttype_option, telnet_iac, telnet_do,
                    naws_option}),
             "", bytes({telnet_iac, telnet_wont, ttype_option, telnet_iac,
                    telnet_wont, naws_option})},
            {"the client's options are refused but go-ahead",
             bytes({telnet_iac, telnet_will, naws_option, telnet_iac,
                    telnet_will, echo_option, telnet_iac, telnet_will,
                    sga_option}),
             "", bytes({telnet_iac, telnet_dont, naws_option, telnet_iac,
                    telnet_dont, echo_option, telnet_iac, telnet_do,
                    sga_option})},
            {"switching off what is off says nothing",
             bytes({telnet_iac, telnet_dont, ttype_option, telnet_iac,
                    telnet_wont, naws_option}),
             "", ""},
            {"other commands are dropped",
             bytes({'a', telnet_iac, NOP, telnet_iac, GA, telnet_iac, AYT,
                    telnet_iac, telnet_se, 'b'}),
             "ab", ""},
            {"a subnegotiation is dropped",
             bytes({telnet_iac, telnet_sb, ttype_option, 0, 'V', 'T',
                    telnet_iac, telnet_iac, 'x', telnet_iac, telnet_se, 'o',
                    'k'}),
             "ok", ""},
            {"a subnegotiation left open by a command",
             bytes({telnet_iac, telnet_sb, naws_option, 0, 80, telnet_iac,
                    telnet_will, ttype_option, 'o', 'k'}),
             "ok", bytes({telnet_iac, telnet_dont, ttype_option})},
            {"data between commands",
             bytes({'a', telnet_iac, telnet_do, ttype_option, 'b'}), "ab",
             bytes({telnet_iac, telnet_wont, ttype_option})},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                // The state of the options and a pending CR last from byte to byte, so no case may
                // inherit them from another.
                TelnetFilter filter;
                // The bytes returned have their own test; the call is here because the cases
                // describe a client that has received the offers.
                filter.opening();
                std::string typed;
                std::string reply;
                // Single bytes mean that each command arrives split over several calls. The cast
                // keeps a signed char from being passed on as a negative number.
                for (const char byte : c.in)
                        filter.receive(static_cast<std::uint8_t>(byte), typed,
                                       reply);
                EXPECT_EQ(typed, c.typed);
                EXPECT_EQ(reply, c.reply);
        }
}

TEST(TelnetFilter, NoCommandIsEverTyped)
{
        // Every command the client can send, between two typed letters.
        std::vector<std::string> commands;
        // Gives 4 times 256, or 1024, commands. An option code of 255 is sent once, not doubled:
        // the filter has to take it as the option, for if it took it as the start of a new
        // command, the "b" that follows would be lost.
        for (const int verb :
             {telnet_will, telnet_wont, telnet_do, telnet_dont})
                for (int option = 0; option < 256; ++option)
                        commands.push_back(bytes({telnet_iac, verb, option}));
        for (int command = telnet_se; command < telnet_sb; ++command)
                commands.push_back(bytes({telnet_iac, command}));
        commands.push_back(bytes({telnet_iac, GA}));
        // Inside a subnegotiation FFh is doubled, the option code too.
        for (int option = 0; option < 256; ++option)
                commands.push_back(bytes({telnet_iac, telnet_sb}) +
                                   (option == telnet_iac
                                        ? bytes({telnet_iac, telnet_iac})
                                        : bytes({option})) +
                                   bytes({1, telnet_iac, telnet_iac, 'x',
                                          telnet_iac, telnet_se}));
        for (const std::string& command : commands) {
                // The commands hold unprintable bytes, so they are shown in escaped form.
                SCOPED_TRACE(testing::PrintToString(command));
                TelnetFilter filter;
                filter.opening();
                std::string typed;
                std::string reply;
                // The "b" shows that the filter is back to plain data after the command, not
                // merely that the command stayed hidden.
                for (const char byte : "a" + command + "b")
                        filter.receive(static_cast<std::uint8_t>(byte), typed,
                                       reply);
                // The replies are left unchecked, since many of these commands are rightly
                // answered.
                EXPECT_EQ(typed, "ab");
        }
}

TEST(TelnetFilter, Encode)
{
        // Only 255 is doubled. Its neighbour 254 goes out as it is, and so does a CR, with no LF
        // or NUL added after it.
        const struct
        {
                int byte;
                std::string wire;
        } cases[] = {
            {'a', "a"},
            {telnet_iac, bytes({telnet_iac, telnet_iac})},
            {'\r', "\r"},
            {'\n', "\n"},
            {0, std::string("\0", 1)},
            {254, bytes({254})},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.byte);
                std::string wire;
                TelnetFilter::encode(static_cast<std::uint8_t>(c.byte), wire);
                EXPECT_EQ(wire, c.wire);
        }
}

} // namespace
