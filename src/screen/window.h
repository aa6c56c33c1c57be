// Framed text windows with drop shadows, composed off screen and shown over
// a saved background; and the colour-coded lines written into them.
#pragma once

#include "platform/console/text_screen.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Screen;
}

constexpr int FRAME_NONE   = -1;
constexpr int FRAME_SINGLE = 1;
constexpr int FRAME_DOUBLE = 2;

constexpr int SHADOW_NONE  = 0;
constexpr int SHADOW_GREY  = 1;
constexpr int SHADOW_BLACK = 2;
constexpr int SHADOW_DARK  = 3;

constexpr int ALIGN_PAD    = 200;
constexpr int ALIGN_LEFT   = 201;
constexpr int ALIGN_CENTRE = 202;
constexpr int ALIGN_RIGHT  = 203;

// Both buffers hold (W + 1) x (H + 1) cells for the W x H rectangle
// left..right by top..bottom; only the first W x H are used. A window
// without buffers (never created, creation failed, or destroyed) is never
// drawn and never written through; one with them is drawn on its screen.
struct TextWindow
{
        std::int16_t left   = 0;                 // x1
        std::int16_t top    = 0;                 // y1
        std::int16_t right  = 0;                 // x2, or x2 + 2 with a shadow
        std::int16_t bottom = 0;                 // y2, or y2 + 1 with a shadow
        std::unique_ptr<platform::Cell[]> image; // the window's own look
        std::unique_ptr<platform::Cell[]> saved; // what lies underneath
        std::int16_t shadow = 0;                 // the kind actually drawn
        std::int16_t frame  = FRAME_NONE;
        std::int16_t shown  = 0;
        std::int16_t mono   = 0; // 1 monochrome, 2 colour; 0 not created
        // The screen it was created on, which it is drawn on.
        platform::Screen* screen = nullptr;
};

// The frame's own corners x2 and y2, without the shadow.
inline int win_frame_right(const TextWindow& w)
{
        return w.shadow != SHADOW_NONE ? w.right - 2 : w.right;
}
inline int win_frame_bottom(const TextWindow& w)
{
        return w.shadow != SHADOW_NONE ? w.bottom - 1 : w.bottom;
}

// Result 0 on success, 1 when the frame does not lie on the screen or a
// buffer cannot be had. The screen is not changed; the window is drawn on it
// from then on.
int win_create(TextWindow& w, platform::Screen& screen, int x1, int y1, int x2,
               int y2, int background, int foreground, int frame, int shadow);
void win_show(TextWindow& w);
void win_hide(TextWindow& w);
void win_destroy(TextWindow& w);

void win_print(TextWindow& w, int align, int row, int background,
               int foreground, const char* text);
void win_print_plain(TextWindow& w, int align, int row, int background,
                     int foreground, const char* text);
// The formatted text is never cut: it is handed whole to the line operation,
// which clips it to the window.
[[gnu::format(printf, 6, 7)]] void win_printf(TextWindow& w, int align, int row,
                                              int background, int foreground,
                                              const char* format, ...);
[[gnu::format(printf, 6, 7)]] void win_printf_plain(TextWindow& w, int align,
                                                    int row, int background,
                                                    int foreground,
                                                    const char* format, ...);
// The text as a coded line shows it: the colour codes left out.
std::string without_colour_codes(const char* text);
// A null reference takes its value from the window's first image cell.
void win_mono_colours(const TextWindow& w, int* background, int* foreground);
