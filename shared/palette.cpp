/*
 * Moves colours between palette files, a table in memory and the VGA DAC. Loading a file changes
 * the table alone; the screen follows when write_registers_0_144 or apply_palette sends it out. In
 * the other direction, capture_palette reads the DAC into the table, which save_palette_file then
 * writes to a file. The interface colours bypass the table.
 */
#include "shared/palette.h"

#include <array>

#include "formats/palette_file.h"
#include "platform/pc/pc.h"

namespace shared {

formats::PaletteTable palette_table{};

namespace {

constexpr int kLastGameRegister = 144;
constexpr int kFirstInterfaceRegister = 200;

// Each component goes to the DAC as the low byte of its 16-bit value.
void write_entries(int first) {
    // The index is set once: the DAC moves to the next register after three data bytes, so red,
    // green, blue must go out in that order with none skipped. From 1 that is 144 entries, 432
    // bytes.
    pc::port_write(pc::kDacWriteIndex, static_cast<uint8_t>(first));
    for (int n = first; n <= kLastGameRegister; ++n) {
        const formats::PaletteEntry& e = palette_table[n];
        pc::port_write(pc::kDacData, static_cast<uint8_t>(e.red & 0xFF));
        pc::port_write(pc::kDacData, static_cast<uint8_t>(e.green & 0xFF));
        pc::port_write(pc::kDacData, static_cast<uint8_t>(e.blue & 0xFF));
    }
}

}  // namespace

void load_palette_file(std::string_view name) {
    // The block's bytes as they stand, so whatever a short payload does not
    // reach keeps its value; the span caps a long one at the table's end.
    auto block = formats::palette_table_bytes(palette_table);
    pc::load_image_file(name, block);
    formats::palette_table_from_bytes(block, palette_table);
}

void write_registers_0_144() { write_entries(0); }

void set_interface_colours() {
    constexpr std::array<formats::PaletteEntry, 9> kColours{{{40, 0, 0},
                                                             {0, 40, 0},
                                                             {0, 0, 40},
                                                             {40, 40, 40},
                                                             {30, 30, 30},
                                                             {20, 20, 20},
                                                             {0, 40, 40},
                                                             {20, 0, 0},
                                                             {0, 0, 20}}};
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        const formats::PaletteEntry& c = kColours[i];
        // Registers 200..208 lie above 144, so sending the table leaves them alone. The fourth
        // colour, i = 3, goes to 203.
        pc::set_palette_register(kFirstInterfaceRegister + static_cast<int>(i), c.red, c.green, c.blue);
    }
}

void apply_palette() { write_entries(1); }

void capture_palette() {
    // Reading advances by itself too, one register per three reads. Entry 0 is not read, so a
    // later save writes whatever the table already held there.
    pc::port_write(pc::kDacReadIndex, 1);
    for (int n = 1; n <= kLastGameRegister; ++n) {
        formats::PaletteEntry& e = palette_table[n];
        e.red = pc::port_read(pc::kDacData);
        e.green = pc::port_read(pc::kDacData);
        e.blue = pc::port_read(pc::kDacData);
    }
}

void save_palette_file(std::string_view name) { pc::save_image_file(name, formats::palette_file_data(palette_table)); }

}  // namespace shared
