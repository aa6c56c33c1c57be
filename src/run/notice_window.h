// The red window in which the sysop is told what went wrong: notices,
// refusals and a report that cannot be posted look alike, so the sysop
// knows them at a glance.
#pragma once

#include "screen/colours.h"

#include <array>

namespace platform {
class Screen;
}

// The pause after a notice that lets the run go on, for the sysop to read it.
constexpr int notice_pause_ms = 6500;

struct NoticeRow
{
        const char* text = nullptr; // none: the row stays as the frame drew it
        int foreground   = colour::white;
        bool coded       = false; // through the colour codes, else as it stands
};

// Draws and shows the window over screen columns 5 to 77 and rows 10 to 15
// with its rows 1 to 3, each centred. It is never hidden: it stays on the
// screen until later output covers it, after the process has ended too.
void show_notice_window(platform::Screen& screen,
                        const std::array<NoticeRow, 3>& rows);
