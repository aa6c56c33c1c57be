#include "run/sysop_key.h"

#include "run/notices.h"
#include "screen/keys.h"
#include "screen/window.h"

Waited<int> wait_for_key()
{
        const LocalKey got = read_local_key();
        switch (got.end) {
        case LocalKey::End::none:
                break;
        case LocalKey::End::keyboard_ended:
                return KeyWaitEnded{true, 0};
        case LocalKey::End::limit_passed:
                return KeyWaitEnded{false, got.limit_seconds};
        }
        return got.key;
}

std::optional<KeyWaitEnded> show_until_key(TextWindow& window)
{
        win_show(window);
        const Waited<int> key = wait_for_key();
        if (const auto* ended = std::get_if<KeyWaitEnded>(&key))
                return *ended;
        win_destroy(window);
        return std::nullopt;
}

ExitCode tell_key_wait_ended(RunState& state, const KeyWaitEnded& ended)
{
        if (ended.keyboard_ended)
                return caller_gone(state, "*ERROR* Keyboard Input Ended");
        return no_sysop_key(state, ended.limit_seconds);
}
