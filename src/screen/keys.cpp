#include "screen/keys.h"

#include "platform/console.h"
#include "startup/notices.h"

int wait_for_key()
{
        const int key = platform::console().read_key();
        if (key == platform::KEY_INPUT_ENDED)
                end_caller_gone("*ERROR* Keyboard Input Ended");
        return key;
}
