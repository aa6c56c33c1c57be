// The parts of the local console through which a run tells the sysop: its
// windows on the screen (and the pauses to read them), the tones that go
// with them, and the lines on standard error for a host that does not see
// the screen. Made at the top of the run from the console it holds.
#pragma once

#include "platform/console/console.h"

struct SysopConsole
{
        platform::Screen& screen;
        platform::Speaker& speaker;
        platform::StandardStreams& streams;
};
