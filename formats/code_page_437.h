// Code page 437, the PC's own character set: the character each byte shows,
// and the byte that shows a character. The tool's JSON, the window's and the
// page's typed text all go through this one table.
#pragma once

#include <cstdint>
#include <optional>

namespace formats {

// The Unicode code point that code page 437 shows for a byte (below 128, the
// byte itself).
char32_t code_page_437(uint8_t byte);

// The byte that shows this character in code page 437: ASCII as it is, the
// upper half from the table; nothing for a character the PC cannot show
// or for a control character (those come from keys, not from text).
std::optional<uint8_t> code_page_437_byte(char32_t character);

}  // namespace formats
