#include "screen/keys.h"

#include "platform/console.h"
#include "platform/line_wait.h"

namespace {

int sysop_limit_seconds = 0;

// A key within the limit, which every key starts again.
LocalKey read_key_within(platform::Keyboard& keyboard, int limit_seconds)
{
        const long limit_ms = limit_seconds * 1000L;
        long waited_ms      = 0;
        for (;;) {
                if (keyboard.key_waiting())
                        return {LocalKey::End::none, keyboard.read_key(), 0};
                if (keyboard.keyboard_ended())
                        return {LocalKey::End::keyboard_ended, 0, 0};
                if (waited_ms >= limit_ms)
                        return {LocalKey::End::limit_passed, 0, limit_seconds};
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

LocalKey read_local_key()
{
        platform::Keyboard& keyboard = platform::keyboard();
        if (sysop_wait_limited())
                return read_key_within(keyboard, sysop_limit_seconds);
        const int key = keyboard.read_key();
        if (key == platform::key_input_ended)
                return {LocalKey::End::keyboard_ended, 0, 0};
        return {LocalKey::End::none, key, 0};
}
