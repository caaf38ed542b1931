// Our own support files for a game folder: the font DREVIN.FNT (from the
// font art), the palette DREVIN.PAL (the default palette) and the
// mode-restoring program pellicor.com, each with the size the editors'
// start-up check expects. No emulated PC here: plain files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace support {

constexpr uint32_t kFontFileSize = 12295;
constexpr uint32_t kPaletteFileSize = 876;
constexpr uint32_t kPellicorSize = 12312;

std::vector<std::byte> drevin_font_file();
std::vector<std::byte> drevin_palette_file();
// The script, padded with a comment block to exactly kPellicorSize bytes.
std::string pellicor_program();

// Creates the folder and writes whichever of DREVIN.FNT, DREVIN.PAL and
// pellicor.com is missing there (a name matching in any case counts as
// present). An existing file is never replaced; each new one appears whole
// or not at all. Our temporary files that a killed save left there (older
// than this run) are removed first. Says what it wrote and what it left
// alone; gives 0, or non-zero after a message when something could not be
// done. The messages go to `errors`, the rest to `report` (both to `report`
// without `errors`).
int install_support_files(const std::string& dir, std::ostream& report);
int install_support_files(const std::string& dir, std::ostream& report, std::ostream& errors);

}  // namespace support
