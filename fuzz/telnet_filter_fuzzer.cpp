// The telnet filter over anything a client may send. Every answer is one
// whole option command; a byte brings at most one answer; and data encoded
// for the wire comes back as it was sent, with no answer.
#include "fuzz_check.h"
#include "platform/line/telnet_filter.h"

#include <cstddef>
#include <cstdint>
#include <string>

using platform::TelnetFilter;
namespace telnet = platform::telnet;

namespace {

bool is_option_command(const std::string& reply, std::size_t at)
{
        const auto verb = static_cast<std::uint8_t>(reply[at + 1]);
        return static_cast<std::uint8_t>(reply[at]) == telnet::telnet_iac &&
               verb >= telnet::telnet_will && verb <= telnet::telnet_dont;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        TelnetFilter filter;
        const std::string opening = filter.opening();
        FUZZ_CHECK(opening.size() % 3 == 0);

        std::string typed;
        std::string reply;
        for (std::size_t i = 0; i < size; ++i) {
                const std::size_t before = reply.size();
                filter.receive(data[i], typed, reply);
                const std::size_t added = reply.size() - before;
                FUZZ_CHECK(added == 0 || added == 3);
                if (added == 3)
                        FUZZ_CHECK(is_option_command(reply, before));
        }
        FUZZ_CHECK(typed.size() <= size);

        // The same bytes as data: without a CR, whose LF or NUL is dropped,
        // they must come back whole.
        std::string wire;
        bool has_cr = false;
        for (std::size_t i = 0; i < size; ++i) {
                TelnetFilter::encode(data[i], wire);
                has_cr = has_cr || data[i] == '\r';
        }
        TelnetFilter receiver;
        std::string received;
        std::string answers;
        for (const char byte : wire)
                receiver.receive(static_cast<std::uint8_t>(byte), received,
                                 answers);
        FUZZ_CHECK(answers.empty());
        if (!has_cr)
                FUZZ_CHECK(
                    received ==
                    std::string(reinterpret_cast<const char*>(data), size));
        return 0;
}
