// drevin sen gallery: a contact sheet of scenarios, each pit drawn as sen
// render draws it (the page's folder panel shows the same pictures) with
// the file's name under it in the game's font, all in one palette: the
// folder's own DREVIN.PAL unless another is named.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "formats/glyph_table.h"
#include "formats/palette_table.h"
#include "formats/scenario.h"
#include "tools/png_image.h"
#include "tools/subcommands.h"

namespace tools {

struct GalleryLevel {
    std::string label;  // the file's name
    formats::PitGrid grid;
};

// The sheet: `columns` pictures a row, each labelled, on dark grey.
IndexedImage contact_sheet(const std::vector<GalleryLevel>& levels, int columns, const formats::PaletteTable& palette,
                           const formats::GlyphTable& font);

std::span<const Subcommand> sen_gallery_commands();

}  // namespace tools
