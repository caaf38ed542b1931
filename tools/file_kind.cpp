/*
 * Tells kinds of file apart by their opening bytes, the length field of an image header, or the
 * plain file size, in that order. wrong_kind builds on that guess and on kind_name to word a
 * refusal, and it objects only when the file is positively something else.
 */
#include "tools/file_kind.h"

#include <string_view>

#include "formats/font_file.h"
#include "formats/image_file.h"
#include "formats/palette_table.h"
#include "formats/scenario.h"

namespace tools {

namespace {

// A file shorter than the prefix does not match. Bytes are compared as char, so the 0x89 that
// opens a PNG matches whether char is signed or not.
bool starts_with(const Bytes& file, std::string_view prefix) {
    if (file.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::to_integer<char>(file[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

FileKind file_kind(const Bytes& file) {
    namespace image = formats;
    if (starts_with(file, "\x89PNG\r\n\x1a\n")) return FileKind::png;
    if (starts_with(file, "drevin scenario text")) return FileKind::scenario_text;
    if (starts_with(file, "drevin font text")) return FileKind::font_text;
    if (starts_with(file, "GIMP Palette") || starts_with(file, "JASC-PAL")) return FileKind::colour_list;
    // The size is tested first, so that reading the ID at byte 0 and the length at byte 5 stays
    // inside the file.
    if (file.size() >= image::kImageHeaderSize && std::to_integer<uint8_t>(file[0]) == image::kImageId) {
        // Goes through uint16_t because a length above 32767 comes out of get_int16 negative:
        // 40000 reads as -25536 and would widen to a huge size.
        auto length = static_cast<std::size_t>(static_cast<uint16_t>(image::get_int16(file, 5)));
        if (length == static_cast<std::size_t>(formats::kPaletteLength)) return FileKind::palette;
        if (length == image::kFontDataSize) return FileKind::font;
        // An image header of another length settles the matter, even if the whole file has a
        // scenario's size.
        return FileKind::unknown;
    }
    if (file.size() == formats::kScenarioFileSize) return FileKind::scenario;
    return FileKind::unknown;
}

std::string kind_name(FileKind kind) {
    switch (kind) {
        case FileKind::scenario: return "a scenario file";
        case FileKind::palette: return "a palette file";
        case FileKind::font: return "a font file";
        case FileKind::png: return "a PNG picture";
        case FileKind::scenario_text: return "a scenario text form (drevin sen from-text reads it)";
        case FileKind::font_text: return "a font text form (drevin fnt from-text reads it)";
        case FileKind::colour_list: return "a paint program's palette (drevin pal import reads it)";
        case FileKind::unknown: break;
    }
    return "a file of no known kind";
}

std::string wrong_kind(const Bytes& file, FileKind wanted) {
    FileKind kind = file_kind(file);
    // An unknown kind passes, so the caller's own decoder has the last word on such a file.
    if (kind == FileKind::unknown || kind == wanted) return "";
    std::string name = kind_name(wanted);
    return "not " + name + ": it is " + kind_name(kind);
}

}  // namespace tools
