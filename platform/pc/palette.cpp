// The VGA DAC: 256 registers of 6-bit red, green and blue, set directly or
// through ports 3C7h/3C8h/3C9h, and the palette mode 13h starts with.
#include <array>

#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

namespace {

constexpr uint16_t kKeyboardData = 0x60;

void set_register(int reg, Rgb colour) {
    Rgb& r = state().dac[reg];
    r = {static_cast<uint8_t>(colour.r & 63), static_cast<uint8_t>(colour.g & 63), static_cast<uint8_t>(colour.b & 63)};
    touch_display();
}

// One hue ring of 24 colours between a low and a high level: blue, magenta,
// red, yellow, green, cyan and back, in steps of a quarter.
void hue_ring(int first, const std::array<uint8_t, 5>& level) {
    const uint8_t lo = level[0], hi = level[4];
    for (int step = 0; step < 24; ++step) {
        const int phase = step / 4, k = step % 4;
        const uint8_t up = level[k], down = level[4 - k];
        Rgb c{};
        switch (phase) {
            case 0: c = {up, lo, hi}; break;     // blue to magenta
            case 1: c = {hi, lo, down}; break;   // magenta to red
            case 2: c = {hi, up, lo}; break;     // red to yellow
            case 3: c = {down, hi, lo}; break;   // yellow to green
            case 4: c = {lo, hi, up}; break;     // green to cyan
            default: c = {lo, down, hi}; break;  // cyan to blue
        }
        set_register(first + step, c);
    }
}

}  // namespace

void load_startup_palette() {
    static constexpr uint8_t kStandard[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) set_register(i, {kStandard[i][0], kStandard[i][1], kStandard[i][2]});

    static constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) set_register(16 + i, {kGreys[i], kGreys[i], kGreys[i]});

    // Three brightnesses, each with three saturations: strong, medium, pale.
    static constexpr std::array<uint8_t, 5> kRamps[9] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28},
        {20, 22, 24, 26, 28}, {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (int ramp = 0; ramp < 9; ++ramp) hue_ring(32 + 24 * ramp, kRamps[ramp]);

    for (int i = 248; i < 256; ++i) set_register(i, {0, 0, 0});
}

}  // namespace machine

using machine::state;

void set_palette_register(int reg, int32_t colour) {
    if (reg < 0 || reg > 255) fatal_error(Error::IllegalFunctionCall);
    machine::set_register(reg, {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
                                static_cast<uint8_t>((colour >> 16) & 0xFF)});
}

Rgb dac_register(int reg) { return state().dac[static_cast<uint8_t>(reg)]; }

void port_write(uint16_t port, uint8_t value) {
    machine::Machine& m = state();
    switch (port) {
        case kDacWriteIndex:
            m.dac_write_index = value;
            m.dac_write_step = 0;
            break;
        case kDacReadIndex:
            m.dac_read_index = value;
            m.dac_read_step = 0;
            break;
        case kDacData:
            // The DAC takes a register's colour once its third value arrives.
            m.dac_latch[m.dac_write_step++] = value;
            if (m.dac_write_step == 3) {
                machine::set_register(m.dac_write_index++, {m.dac_latch[0], m.dac_latch[1], m.dac_latch[2]});
                m.dac_write_step = 0;
            }
            break;
        case machine::kKeyboardData: keyboard_port_write(value); break;
        default: break;
    }
}

uint8_t port_read(uint16_t port) {
    machine::Machine& m = state();
    switch (port) {
        case kDacWriteIndex: return m.dac_write_index;
        case kDacData: {
            const Rgb c = m.dac[m.dac_read_index];
            const uint8_t value = m.dac_read_step == 0 ? c.r : m.dac_read_step == 1 ? c.g : c.b;
            if (++m.dac_read_step == 3) {
                m.dac_read_step = 0;
                ++m.dac_read_index;
            }
            return value;
        }
        default: return 0;
    }
}

}  // namespace pc
