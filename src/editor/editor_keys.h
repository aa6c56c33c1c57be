// The BIOS codes of the keys that only the editor gives a meaning.
#pragma once

constexpr int key_home      = 0x4700;
constexpr int key_end       = 0x4F00;
constexpr int key_page_up   = 0x4900;
constexpr int key_page_down = 0x5100;
constexpr int key_insert    = 0x5200;
constexpr int key_tab       = 0x0F09;
constexpr int key_shift_tab = 0x0F00;
