/*
 * Drives the Telnet filter one byte at a time, as a line would, and compares the two strings it
 * appends to: what the caller typed and what must be answered. The filter keeps state between
 * bytes, for half-read commands, a CR just seen and the options agreed so far, so each row gets a
 * new filter. The opening offers are made before any client byte, because answers to them are
 * judged against those offers. The sending direction is checked apart, as it needs no filter
 * object.
 */
#include "platform/telnet_filter.h"

#include <gtest/gtest.h>

namespace {

using platform::TelnetFilter;

// Takes ints so that values above 127 can be listed without a narrowing error, and keeps zero
// bytes, which a plain string literal would end at.
std::string bytes(std::initializer_list<int> values)
{
        std::string out;
        for (const int v : values)
                out += static_cast<char>(v);
        return out;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251;
constexpr int SB = 250, SE = 240, NOP = 241, GA = 249, AYT = 246;
constexpr int BINARY = 0, ECHO_ = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// Three options are offered for our side, but only binary is also asked of the client: 12 bytes in
// all.
TEST(TelnetFilter, OpeningOffers)
{
        TelnetFilter filter;
        EXPECT_EQ(filter.opening(),
                  bytes({IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, WILL, BINARY,
                         IAC, DO, BINARY}));
}

// A reply is due only when a request changes something or must be refused. DO ECHO after the
// opening merely accepts our offer and gets no answer; DONT ECHO after that switches the option
// off and is answered with WONT ECHO.
TEST(TelnetFilter, FromTheClient)
{
        const struct
        {
                const char* name;
                std::string in;
                // CR swallows one LF or NUL right after it, so CR LF LF gives CR LF. A command in
                // between does not break the pair, but a data byte does: CR, a doubled FFh and LF
                // give all three characters.
                std::string typed;
                // A command inside an open subnegotiation ends it and is itself obeyed: after SB
                // NAWS 0 80, WILL TTYPE is answered with DONT TTYPE and the following "ok" is
                // typed text.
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
            {"IAC IAC is FFh", bytes({'a', IAC, IAC, 'b'}),
             "a\xff"
             "b", ""},
            {"CR IAC IAC", bytes({'\r', IAC, IAC, '\n'}), "\r\xff\n", ""},
            {"a command between CR and LF", bytes({'\r', IAC, NOP, '\n'}), "\r",
             ""},
            {"answers to the offers are not answered",
             bytes({IAC, DO, ECHO_, IAC, DO, SGA, IAC, DO, BINARY, IAC, WILL,
                    BINARY}),
             "", ""},
            {"a refused offer is not answered",
             bytes({IAC, DONT, ECHO_, IAC, WONT, BINARY}), "", ""},
            {"a refused offer asked for again",
             bytes({IAC, DONT, ECHO_, IAC, DO, ECHO_}), "",
             bytes({IAC, WILL, ECHO_})},
            {"an agreed option switched off",
             bytes({IAC, DO, ECHO_, IAC, DONT, ECHO_}), "",
             bytes({IAC, WONT, ECHO_})},
            {"an agreed option asked for again",
             bytes({IAC, DO, SGA, IAC, DO, SGA}), "", ""},
            {"the client's binary stopped",
             bytes({IAC, WILL, BINARY, IAC, WONT, BINARY}), "",
             bytes({IAC, DONT, BINARY})},
            {"other options of ours are refused",
             bytes({IAC, DO, TTYPE, IAC, DO, NAWS}), "",
             bytes({IAC, WONT, TTYPE, IAC, WONT, NAWS})},
            {"the client's options are refused but go-ahead",
             bytes({IAC, WILL, NAWS, IAC, WILL, ECHO_, IAC, WILL, SGA}), "",
             bytes({IAC, DONT, NAWS, IAC, DONT, ECHO_, IAC, DO, SGA})},
            {"switching off what is off says nothing",
             bytes({IAC, DONT, TTYPE, IAC, WONT, NAWS}), "", ""},
            {"other commands are dropped",
             bytes({'a', IAC, NOP, IAC, GA, IAC, AYT, IAC, SE, 'b'}), "ab", ""},
            {"a subnegotiation is dropped",
             bytes({IAC, SB, TTYPE, 0, 'V', 'T', IAC, IAC, 'x', IAC, SE, 'o',
                    'k'}),
             "ok", ""},
            {"a subnegotiation left open by a command",
             bytes({IAC, SB, NAWS, 0, 80, IAC, WILL, TTYPE, 'o', 'k'}), "ok",
             bytes({IAC, DONT, TTYPE})},
            {"data between commands", bytes({'a', IAC, DO, TTYPE, 'b'}), "ab",
             bytes({IAC, WONT, TTYPE})},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                TelnetFilter filter;
                // Without the opening the filter would have no offers outstanding, and the rows
                // about accepted and refused offers would test something else.
                filter.opening();
                std::string typed;
                std::string reply;
                // The cast keeps FFh at 255 where char is signed.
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
        // This gives 4 x 256 commands of three bytes. Option 255 is among them: after a verb it is
        // an option code, not the start of another command.
        for (const int verb : {WILL, WONT, DO, DONT})
                for (int option = 0; option < 256; ++option)
                        commands.push_back(bytes({IAC, verb, option}));
        // Runs from 240 to 249. 250 is left out because it opens a subnegotiation, which would
        // swallow the closing letter; it gets whole sequences of its own below.
        for (int command = SE; command < SB; ++command)
                commands.push_back(bytes({IAC, command}));
        commands.push_back(bytes({IAC, GA}));
        // Inside a subnegotiation FFh is doubled, the option code too.
        for (int option = 0; option < 256; ++option)
                commands.push_back(
                    bytes({IAC, SB}) +
                    (option == IAC ? bytes({IAC, IAC}) : bytes({option})) +
                    bytes({1, IAC, IAC, 'x', IAC, SE}));
        for (const std::string& command : commands) {
                SCOPED_TRACE(testing::PrintToString(command));
                TelnetFilter filter;
                filter.opening();
                std::string typed;
                std::string reply;
                for (const char byte : "a" + command + "b")
                        filter.receive(static_cast<std::uint8_t>(byte), typed,
                                       reply);
                // Both letters must survive too, so a command that takes one byte too many fails
                // here just like one that leaks a byte.
                EXPECT_EQ(typed, "ab");
        }
}

TEST(TelnetFilter, Encode)
{
        const struct
        {
                // An int, so that the trace shows a number and 254 and 255 fit whatever the sign
                // of char.
                int byte;
                std::string wire;
        } cases[] = {
            {'a', "a"},
            {IAC, bytes({IAC, IAC})},
            {'\r', "\r"},
            {'\n', "\n"},
            {0, std::string("\0", 1)},
            {254, bytes({254})},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.byte);
                std::string wire;
                // Only FFh changes on the wire, by doubling. CR goes out alone, with no LF or NUL
                // added.
                TelnetFilter::encode(static_cast<std::uint8_t>(c.byte), wire);
                EXPECT_EQ(wire, c.wire);
        }
}

} // namespace
