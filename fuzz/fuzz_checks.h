// Small helpers the entries share: turning input bytes into text and the
// image-file length field, and the failure message of a broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_entries.h"

namespace fuzz {

inline std::string as_text(Input input) {
    return std::string(reinterpret_cast<const char*>(input.data()), input.size());
}

// Whether the input holds the whole image file its header announces.
inline bool image_file_complete(Input input) {
    if (input.size() < 7) return false;
    const std::size_t length = std::to_integer<uint8_t>(input[5]) | (std::to_integer<uint8_t>(input[6]) << 8);
    return input.size() >= 7 + length;
}

// Declared here, defined by each group of readers, listed in fuzz_entries.cpp.
Failure scenario_decode(Input input);
Failure palette_decode(Input input);
Failure font_decode(Input input);
Failure script_parse(Input input);
Failure tavorin_open(Input input);
Failure palette_load(Input input);
Failure font_load(Input input);
Failure palette_import(Input input);
Failure sen_from_text(Input input);
Failure sen_to_text(Input input);
Failure fnt_from_text(Input input);
Failure fnt_to_text(Input input);
Failure sen_check(Input input);
Failure pal_check(Input input);
Failure sen_render(Input input);
Failure session_journal(Input input);
Failure backup_names(Input input);
Failure backup_listing(Input input);
Failure share_link_decode(Input input);
Failure upload_check(Input input);

}  // namespace fuzz
