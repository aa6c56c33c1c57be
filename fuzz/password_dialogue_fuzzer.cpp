// The new-password dialogue with anything a caller may type, on the line or
// at the local keyboard, against any remembered passwords. The input's last
// bytes choose the caller and the times, its first bytes the passwords; the
// rest is typed. The line drops (or the keyboard ends) once all is read.
// A confirmed password has 4 to 20 characters, is upper case and is none of
// the remembered ones; no file is changed.
#include "dialogue/new_password.h"
#include "dialogue/serial_io.h"
#include "fakes/fake_console.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "fuzz_line.h"
#include "platform/dos/text_case.h"
#include "platform/line/settings_check.h"
#include "records/caller.h"
#include "records/caller_info.h"
#include "records/config_record.h"
#include "records/history_record.h"
#include "records/user_record.h"
#include "run/run_state.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr const char* control_file = "VORNEKA/ROTAKEY.CTL";

bool same_letters(const std::string& a, const std::string& b)
{
        return to_upper(a) == to_upper(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        FuzzedDataProvider in(data, size);
        fuzz::FuzzHost& host = fuzz::FuzzHost::fresh();
        fakes::FakeConsole console;
        fuzz::FuzzLine line;
        line.hang_up_when_read = true;

        const bool remote = in.ConsumeBool();
        CallerInfo caller;
        caller.ansi = in.ConsumeBool() ? 1 : 0;

        UserRecord user;
        platform::set_field_text(user.name, "JOHN DOE");
        platform::set_field_text(user.password,
                                 in.ConsumeRandomLengthString(20));
        HistoryRecord history;
        history.name = user.name;
        platform::set_field_text(history.password_1,
                                 in.ConsumeRandomLengthString(20));
        platform::set_field_text(history.password_2,
                                 in.ConsumeRandomLengthString(20));
        platform::set_field_text(history.password_3,
                                 in.ConsumeRandomLengthString(20));
        history.set_on_1    = in.ConsumeIntegral<std::int32_t>();
        history.set_on_2    = in.ConsumeIntegral<std::int32_t>();
        history.set_on_3    = in.ConsumeIntegral<std::int32_t>();
        history.last_change = in.ConsumeIntegral<std::int32_t>();

        ConfigRecord config;
        config.format_id = CONFIG_FORMAT_ID;
        platform::set_field_text(config.ascii_message_file,
                                 host.state.host_path + "ROTAKEY.BBS");
        platform::set_field_text(config.ansi_message_file,
                                 host.state.host_path + "ROTAKEY.CBS");
        host.write("ROTAKEY.BBS", "Time for a new password, %nf.\r\n");
        const ConfigBytes config_bytes   = encode_config(config);
        const HistoryBytes history_bytes = encode_history(history);
        std::string control(config_bytes.begin(), config_bytes.end());
        control.append(history_bytes.begin(), history_bytes.end());
        host.write(control_file, control);

        const std::string typed = in.ConsumeRemainingBytesAsString();
        if (remote)
                line.typed = typed;
        else
                console.type(typed);

        // A new line for each input: nothing it decodes carries over.
        const DialogueLine fuzz_line{line, console, console, remote,
                                     platform::LineSettings{}.idle_seconds};
        Caller asked{caller, user, history};
        using End = PasswordDialogue::End;
        const PasswordDialogue result =
            enter_new_password(fuzz_line, config, asked);
        if (result.end == End::caller_gone) {
                // The line dropped, the caller idled, or the keyboard ended
                // or was stopped; no signal comes here.
                using Why = CallerGone::Why;
                FUZZ_CHECK(result.gone.why == Why::line_lost ||
                           result.gone.why == Why::idle ||
                           result.gone.why == Why::went_away);
                FUZZ_CHECK(host.read(control_file) == control);
                return 0;
        }
        FUZZ_CHECK(result.end == End::confirmed);
        const std::string password = platform::field_text(asked.user.password);
        FUZZ_CHECK(password.size() >= 4 && password.size() <= 20);
        FUZZ_CHECK(password == to_upper(password));
        for (const auto* old :
             {&history.password_1, &history.password_2, &history.password_3})
                FUZZ_CHECK(!same_letters(password, platform::field_text(*old)));
        FUZZ_CHECK(host.read(control_file) == control);
        return 0;
}
