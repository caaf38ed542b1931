// Palettes to and from the paint programs' palette files: GIMP (.gpl),
// JASC-PAL, Adobe colour tables (.act), paint.net's .txt, plain hex lists
// and PNG swatches.
// The game's components are 6-bit (0..63); these files hold 8-bit ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/palette_table.h"
#include "tools/png_image.h"
#include "tools/tool_io.h"

namespace tools {

constexpr int kGameColours = 145;  // palette entries 0..144

// 6 bits to 8 as v·4 + v÷16 (0 → 0, 63 → 255), and back as v÷4.
uint8_t to_8bit(int16_t component);
int16_t to_6bit(uint8_t component);
Rgb to_8bit(const formats::PaletteEntry& entry);
formats::PaletteEntry to_6bit(const Rgb& colour);

// The first entry of 0..144 with a component outside 0..63, as a message.
std::optional<std::string> out_of_range_entry(const formats::PaletteTable& table);

std::string export_gpl(const formats::PaletteTable& table, const std::string& name);
std::string export_jasc(const formats::PaletteTable& table);
Bytes export_act(const formats::PaletteTable& table);  // 772 bytes: 256 colours, count 145
std::string export_hex(const formats::PaletteTable& table);
// paint.net's .txt: comment lines, then one AARRGGBB line a colour, opaque.
std::string export_paint_net(const formats::PaletteTable& table);
IndexedImage palette_swatches(const formats::PaletteTable& table);  // 16 × 10 swatches

struct ImportedColours {
    std::string format;        // "gpl", "jasc", "act", "paint.net", "hex" or "png"
    std::vector<Rgb> colours;  // in file order, all of them
};
// The colours of a .gpl, JASC-PAL, .act, paint.net .txt or hex list file or
// of an indexed PNG's palette, told apart by their contents; nothing with
// `error` set when it is none of them.
std::optional<ImportedColours> import_colours(const Bytes& file, std::string& error);

// The palette table of the first 145 colours (entries not given stay 0) and
// the notes a user should see: more or fewer colours than 145, and how many
// entries' 8-bit colours do not come back the same from 6 bits (one note).
formats::PaletteTable table_from_colours(const std::vector<Rgb>& colours, std::vector<std::string>& notes);

}  // namespace tools
