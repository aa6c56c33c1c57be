#include "dialogue/line_input.h"

#include "dialogue/caller_key.h"
#include "dialogue/serial_io.h"
#include "platform/console.h"
#include "startup/text_case.h"

namespace {

constexpr int CR = 0x0D;
constexpr int BS = 0x08;

// What a password character shows instead of itself.
constexpr char MASK = '*';

} // namespace

void read_line(LineBuffer& buffer)
{
        platform::Console& screen = platform::console();
        buffer.fill('\0');
        std::size_t count = 0;
        for (;;) {
                const int key = next_caller_key();
                if (key == CR) {
                        screen.write_stdout("\n\r");
                        line_put_char('\n');
                        line_put_char('\r');
                        break;
                }
                if (key == BS) {
                        if (count > 0) {
                                buffer[--count] = '\0';
                                screen.write_stdout("\b \b");
                                line_put_char('\b');
                        }
                        continue;
                }
                if (count == LINE_INPUT_LIMIT)
                        continue;
                buffer[count++] = static_cast<char>(key);
                screen.write_stdout(std::string_view(&MASK, 1));
                line_put_char(MASK);
        }
        for (char& c : buffer)
                c = to_upper(c);
}
