// The sysop's message file of any bytes, shown with the variables of any
// records: the input's last bytes choose the caller (local or remote, ANSI
// or not) and the clock; its first bytes fill the record fields as a host
// file may hold them (no terminator, any byte); the rest is the message
// file. The line gets what the screen gets, with CRs added; a file without
// a variable reaches both byte for byte as the text stream gives it.
#include "dialogue/serial_io.h"
#include "dialogue/template_message.h"
#include "fakes/fake_console.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "fuzz_line.h"
#include "records/caller_info.h"
#include "records/config_record.h"
#include "records/history_record.h"
#include "records/user_record.h"
#include "run/run_state.h"
#include "text_mode.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <std::size_t N>
void fill(platform::TextField<N>& field, FuzzedDataProvider& in)
{
        const std::string bytes = in.ConsumeRandomLengthString(N);
        std::copy_n(bytes.begin(), std::min(bytes.size(), N), field.begin());
}

std::string without_cr(std::string bytes)
{
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
        return bytes;
}

// A LF goes on the line as LF CR.
std::string line_bytes(const std::string& text)
{
        std::string wire;
        for (const char c : text) {
                wire += c;
                if (c == '\n')
                        wire += '\r';
        }
        return wire;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        FuzzedDataProvider in(data, size);
        fuzz::FuzzHost& host = fuzz::FuzzHost::fresh();
        fakes::FakeConsole console;
        fuzz::FuzzLine line;

        const bool remote      = in.ConsumeBool();
        const bool ansi_caller = in.ConsumeBool();
        const bool ansi_file   = in.ConsumeBool();
        const auto now         = in.ConsumeIntegral<std::int32_t>();

        CallerInfo caller;
        caller.ansi = ansi_caller ? 1 : 0;
        fill(caller.first_name, in);
        fill(caller.last_name, in);
        UserRecord user;
        fill(user.name, in);
        fill(user.h_text, in);
        fill(user.password, in);
        HistoryRecord history;
        fill(history.password_1, in);
        fill(history.password_2, in);
        fill(history.password_3, in);
        history.last_change = in.ConsumeIntegral<std::int32_t>();
        ConfigRecord config;
        fill(config.change_days, in);
        platform::set_field_text(config.ascii_message_file,
                                 host.state.host_path + "ROTAKEY.BBS");
        platform::set_field_text(config.ansi_message_file,
                                 host.state.host_path + "ROTAKEY.CBS");

        const std::string message = in.ConsumeRemainingBytesAsString();
        host.write("ROTAKEY.BBS", message);
        if (ansi_file)
                host.write("ROTAKEY.CBS", message);

        // The message file is there.
        FUZZ_CHECK(
            show_template_at(DialogueLine{line, console, console, remote},
                             config, caller, user, history, now)
                .shown);

        // The line adds only CRs to what the screen shows, in order.
        if (remote)
                FUZZ_CHECK(without_cr(line.sent) ==
                           without_cr(console.stdout_bytes));
        if (message.find('%') == std::string::npos) {
                const std::string shown = fuzz::text_mode(message);
                FUZZ_CHECK(console.stdout_bytes == shown);
                FUZZ_CHECK(line.sent == (remote ? line_bytes(shown) : ""));
        }
        return 0;
}
