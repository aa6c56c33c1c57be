// The caller's serial line and the local keyboard, as the dialogue uses
// them: the UART polled through its data port (uart_base) and its line
// status port (uart_base + 5). A local caller's UART is never touched.
//
// A line that cannot be opened or has dropped takes no more bytes: they are
// dropped, and line_gone() says why, for the dialogue to end on.
#pragma once

#include "dialogue/caller_gone.h"

#include <optional>
#include <string_view>

// Why nothing passes on a remote caller's line any more; none while it
// works, and always for a local caller. The line is opened by the first
// port access, so this opens it when nothing has yet.
std::optional<CallerGone> line_gone();

// Line status bit 0 (01h): a received byte is ready. 0 for a local caller.
int uart_data_ready();

// Line status bit 5 (20h): the transmitter can take a byte. 0 for a local
// caller.
int uart_tx_empty();

// The byte in the receive buffer port; FFh for a local caller.
int uart_read_data();

// The received byte (0 to 255) when one is ready, else -1; never waits.
// -1 at once for a local caller.
int line_get_char();

// Waits until the transmitter is empty and writes the byte; a LF (0Ah) is
// followed by a CR (0Dh). Does nothing for a local caller or a line that
// is gone.
void line_put_char(char byte);

// line_put_char for each byte up to the first zero byte, and one more CR
// after each LF: a LF inside a text goes out as LF, CR, CR.
void line_put_string(std::string_view text);

// The character of a waiting key, without echo (an extended key gives 0,
// then its scan code), else -1 at once.
int local_get_key();

// A text for the caller: to the standard output (the local screen) and,
// for a remote caller, to the line.
void show_text(std::string_view text);

// Sends what the line still holds back. Due before the program pauses or
// ends, once the caller has seen all there is to see.
void flush_line();
