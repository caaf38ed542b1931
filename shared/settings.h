// What differs between the programs that carry the shared foundation: the
// texts, colours, positions, sizes and files of their forms of a routine.
// Each program fills one of these and hands it over once at start-up; the
// routines read their part where the variant lives, so a new program adds
// a struct, not branches.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace shared {

struct Box {
    int x1, y1, x2, y2;  // both corners included
};

// A support file as the program spells it, with its whole size (image
// header included).
struct SupportFile {
    std::string_view name;
    uint32_t size;
};

// A failed check's message in the text mode: the headline, the file's name,
// then the lines.
struct SupportMessage {
    std::string_view headline;
    std::span<const std::string_view> lines;
};

struct SupportSettings {
    std::span<const SupportFile> files;  // checked in this order
    SupportMessage missing;
    SupportMessage corrupt;
};

// The name entry's panel: the background saved, the panel (x1..250, y..140)
// and the name field's box (95, 110)-(190, 120).
struct EntryPanel {
    Box saved;
    Box panel;
    int fill;
    int field_edge;
    // Raised panel and sunken field: light top and right edges (colour 203),
    // dark left and bottom edges (205). Otherwise the panel is flat.
    bool bevelled;
};

struct NameEntrySettings {
    EntryPanel panel;
    int erase_colour;            // draws typed text and the cursor away
    std::string_view extension;  // added to the typed name
    std::string_view no_name;    // nothing typed, or this very name typed
    std::string_view declined;   // overwrite refused
    bool hides_pointer;          // the mouse pointer is hidden while it is open
    std::optional<Box> cleared;  // drawn over in colour 0 when it opens
};

struct ProgramSettings {
    float repeat_setup_delay_ms;  // the keyboard repeat set-up's calibrating delay
    bool tilde_breaks_lines;      // in draw text, "~" goes back to x, 10 pixels down
    bool background_cleared;      // background save then clears the area to colour 0
    NameEntrySettings name_entry;
    SupportSettings support;
};

// Until a program hands over its settings the routines see empty ones: no
// support files, no line breaks.
void use_settings(const ProgramSettings& settings);
const ProgramSettings& settings();

}  // namespace shared
