/*
 * Maps how a local key read ended to a returned key or a process exit.
 */
#include "services/sysop_key.h"

#include "screen/keys.h"
#include "services/notices.h"

int wait_for_key()
{
        const LocalKey got = read_local_key();
        switch (got.end) {
        case LocalKey::End::none:
                break;
        case LocalKey::End::keyboard_ended:
                // Needs no break: end_process never returns, so control cannot fall through.
                end_process(caller_gone("*ERROR* Keyboard Input Ended"));
        case LocalKey::End::limit_passed:
                end_process(no_sysop_key(got.limit_seconds));
        }
        return got.key;
}
