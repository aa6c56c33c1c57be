/*
 * Waits for a key on the local keyboard, with or without a time limit, and gives either its code
 * or the reason none came. With a limit it polls and sleeps by turns; without one it blocks in
 * read_key.
 */
#include "screen/keys.h"

#include "platform/console/console.h"
#include "platform/line/line_wait.h"

namespace {

// A key within the limit, which every key starts again.
Waited<int> read_key_within(platform::Keyboard& keyboard, int limit_seconds)
{
        const long limit_ms = limit_seconds * 1000L;
        long waited_ms      = 0;
        for (;;) {
                // The key is looked for first, so one already waiting is still taken when the
                // input has ended or the time is up.
                if (keyboard.key_waiting())
                        return keyboard.read_key();
                if (keyboard.keyboard_ended())
                        return KeyWaitEnded{true, 0};
                if (waited_ms >= limit_ms)
                        return KeyWaitEnded{false, limit_seconds};
                // Only the time left is waited for, so waking without a key does not start the
                // limit again: of 60000 ms, 15000 used leave 45000.
                waited_ms += platform::wait_for_descriptors(
                    -1, keyboard.key_fd(),
                    static_cast<int>(limit_ms - waited_ms));
        }
}

} // namespace

Waited<int> wait_for_key(const LocalKeys& keys)
{
        if (keys.limit_seconds > 0)
                return read_key_within(keys.keyboard, keys.limit_seconds);
        const int key = keys.keyboard.read_key();
        // The end marker is turned into a reason here, so that no caller takes it for a key code.
        if (key == platform::key_input_ended)
                return KeyWaitEnded{true, 0};
        return key;
}
