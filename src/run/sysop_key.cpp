/*
 * Shows a window until the sysop presses a key and, when the wait ends without one, turns the
 * reason into the run's exit code.
 */
#include "run/sysop_key.h"

#include "run/notices.h"
#include "screen/window.h"

std::optional<KeyWaitEnded> show_until_key(TextWindow& window,
                                           const LocalKeys& keys)
{
        win_show(window);
        const Waited<int> key = wait_for_key(keys);
        if (const auto* ended = std::get_if<KeyWaitEnded>(&key))
                return *ended;
        // Which key it was does not matter. The covered cells are put back and the window's
        // buffers freed, so it must be created again before it can be shown again.
        win_destroy(window);
        return std::nullopt;
}

ExitCode tell_key_wait_ended(RunState& state, const KeyWaitEnded& ended)
{
        if (ended.keyboard_ended)
                return caller_gone(state, "*ERROR* Keyboard Input Ended");
        return no_sysop_key(state, ended.limit_seconds);
}
