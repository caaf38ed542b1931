// The font file as text art and back, byte for byte: the glyph art the game
// font is drawn in (see support/font_art.h) plus the lines that keep what the
// art cannot show.
//
//   drevin font text 1
//   header ID SEGMENT OFFSET    the image-file header's first three fields
//   code N LABEL + 7 rows       a glyph with a lit pixel ('#' a cell of 1)
//   cell CODE COLUMN ROW VALUE  a cell the art does not give: column 0,
//                               row 0, or a value other than 0 and 1
//   tail HEX                    bytes past the 12295 of a font file
#pragma once

#include <optional>
#include <string>

#include "formats/glyph_table.h"
#include "tools/png_image.h"
#include "tools/tool_io.h"

namespace tools {

// Nothing with `error` set when the file is not a font file (its length
// field must be 12288 and the data all there).
std::optional<std::string> font_to_text(const Bytes& file, std::string& error);
std::optional<Bytes> font_from_text(const std::string& text, std::string& error);

// The 128 glyphs in 16 columns and 8 rows, each in a 7 × 9 box: the glyph's
// pixels white on black, the box's border dark grey.
IndexedImage font_sheet(const formats::GlyphTable& table);

}  // namespace tools
