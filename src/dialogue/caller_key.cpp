#include "dialogue/caller_key.h"

#include "dialogue/serial_io.h"
#include "platform/console.h"
#include "platform/line_wait.h"
#include "platform/uart.h"
#include "startup/notices.h"
#include "startup/run_state.h"

#include <string>

int next_caller_key()
{
        const bool remote       = run_state.is_local == 0;
        const int limit_seconds = remote ? platform::idle_limit_seconds() : 0;
        const long limit_ms     = limit_seconds * 1000L;
        long idle_ms            = 0;
        for (;;) {
                int key = line_get_char();
                if (key >= 0)
                        return key;
                key = local_get_key();
                if (key >= 0)
                        return key;

                platform::Console& keyboard = platform::console();
                const bool keyboard_gone    = keyboard.keyboard_ended();
                if (!remote && keyboard_gone)
                        end_caller_gone("*ERROR* Keyboard Input Ended");
                if (limit_ms > 0 && idle_ms >= limit_ms)
                        end_caller_gone("*ERROR* Caller Inactive For " +
                                        std::to_string(limit_seconds) +
                                        " Seconds");
                // An ended keyboard stays readable: it must not wake the
                // wait.
                idle_ms += platform::uart().wait_for_input(
                    remote, keyboard_gone ? -1 : keyboard.key_fd(),
                    limit_ms > 0 ? static_cast<int>(limit_ms - idle_ms) : -1);
        }
}
