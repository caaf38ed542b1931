// The game font drawn as text (data/font/drevin_font.txt) turned into the
// glyph table the font file holds.
#pragma once

#include <string>
#include <string_view>

#include "formats/glyph_table.h"

namespace support {

struct FontArtResult {
    formats::GlyphTable table{};  // lit pixels 1 at columns 1..5, rows 1..7
    std::string error;            // "line N: ..." when the art is malformed
    bool ok() const { return error.empty(); }
};

// Blocks of a "code N" line and seven rows of five '#' (lit) or '.' (unlit);
// lines starting with ';' and blank lines between blocks are comments.
FontArtResult parse_font_art(std::string_view text);

}  // namespace support
