#include "screen/keys.h"

#include "platform/console.h"
#include "platform/line_wait.h"
#include "startup/notices.h"

namespace {

int sysop_limit_seconds = 0;

// A key within the limit, which every key starts again.
int wait_for_key_within(platform::Console& keyboard, int limit_seconds)
{
        const long limit_ms = limit_seconds * 1000L;
        long waited_ms      = 0;
        for (;;) {
                if (keyboard.key_waiting())
                        return keyboard.read_key();
                if (keyboard.keyboard_ended())
                        end_caller_gone("*ERROR* Keyboard Input Ended");
                if (waited_ms >= limit_ms)
                        end_no_sysop_key(limit_seconds);
                waited_ms += platform::wait_for_descriptors(
                    -1, keyboard.key_fd(),
                    static_cast<int>(limit_ms - waited_ms));
        }
}

} // namespace

void limit_sysop_wait(int seconds)
{
        sysop_limit_seconds = seconds;
}

bool sysop_wait_limited()
{
        return sysop_limit_seconds > 0;
}

int wait_for_key()
{
        platform::Console& keyboard = platform::console();
        if (sysop_wait_limited())
                return wait_for_key_within(keyboard, sysop_limit_seconds);
        const int key = keyboard.read_key();
        if (key == platform::KEY_INPUT_ENDED)
                end_caller_gone("*ERROR* Keyboard Input Ended");
        return key;
}
