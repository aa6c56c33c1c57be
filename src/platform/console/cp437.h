// Code page 437, the PC's character set, as Unicode and as plain ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph the PC shows for a byte: bytes 01h to 1Fh and 7Fh are pictures
// (faces, card suits, arrows), 00h is blank, FFh a no-break space.
char32_t cp437_to_unicode(std::uint8_t byte);

// A printable ASCII stand-in for terminals that cannot show Unicode: box
// pieces become + - | =, shades and blocks : % #, letters lose their marks.
char cp437_to_ascii(std::uint8_t byte);

// The byte 80h to FFh that shows `code_point`; none for other characters, so
// that typed text never turns into control bytes.
std::optional<std::uint8_t> unicode_to_cp437_high(char32_t code_point);

void append_utf8(std::string& out, char32_t code_point);

// Text of the PC's bytes as a terminal or a file shows it: UTF-8, or ASCII
// stand-ins. Control bytes become their pictures, so that no byte of a
// record can act on the terminal it is printed to.
std::string cp437_to_text(std::string_view bytes, bool utf8);

} // namespace platform
