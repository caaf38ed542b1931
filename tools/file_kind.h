// What a file looks like it is, so that a command given the wrong kind of
// file (a palette where a font belongs) can say so instead of reading it.
#pragma once

#include <string>

#include "tools/tool_io.h"

namespace tools {

enum class FileKind {
    unknown,        // nothing recognisable: read as asked
    scenario,       // 1092 bytes, no image-file header
    palette,        // an image file of 869 data bytes
    font,           // an image file of 12288 data bytes
    png,            // a PNG picture
    scenario_text,  // drevin sen to-text's form
    font_text,      // drevin fnt to-text's form
    colour_list,    // a paint program's palette: GIMP, JASC-PAL
};

FileKind file_kind(const Bytes& file);
// "a palette file", "a PNG picture", ...
std::string kind_name(FileKind kind);

// Empty when the file may be read as `wanted`; otherwise why not ("not a
// font file: it is a palette file"). A file of no known kind may be.
std::string wrong_kind(const Bytes& file, FileKind wanted);

}  // namespace tools
