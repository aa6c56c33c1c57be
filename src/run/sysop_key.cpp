#include "run/sysop_key.h"

#include "run/notices.h"
#include "screen/keys.h"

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

ExitCode tell_key_wait_ended(RunState& state, const KeyWaitEnded& ended)
{
        if (ended.keyboard_ended)
                return caller_gone(state, "*ERROR* Keyboard Input Ended");
        return no_sysop_key(state, ended.limit_seconds);
}
