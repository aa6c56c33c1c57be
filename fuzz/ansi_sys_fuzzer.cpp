// The ANSI.SYS interpreter over console output of any bytes, written in
// pieces: after every piece the cursor is on the screen.
#include "fuzz_check.h"
#include "platform/console/ansi_sys.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using platform::TextScreen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        if (size == 0)
                return 0;
        // The first byte sets the piece length.
        const std::size_t piece = data[0] % 7 + 1;
        const std::string bytes = platform::dos_text_mode(std::string_view(
            reinterpret_cast<const char*>(data + 1), size - 1));

        TextScreen screen;
        platform::clear_screen(screen, 0x07);
        platform::AnsiSys ansi(screen);
        int bells = 0;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
                ansi.write(std::string_view(bytes).substr(at, piece));
                FUZZ_CHECK(screen.cursor_column >= 1 &&
                           screen.cursor_column <= platform::screen_width);
                FUZZ_CHECK(screen.cursor_row >= 1 &&
                           screen.cursor_row <= platform::screen_height);
                bells += ansi.take_bells();
        }
        FUZZ_CHECK(bells >= 0 && static_cast<std::size_t>(bells) <= size);
        return 0;
}
