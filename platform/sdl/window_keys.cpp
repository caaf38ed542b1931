/*
 * Decides what a host key going down gives the PC, and turns host text into bytes the PC can type.
 * decide_key finds the key's place in a constant table, asks the PC key table for its stroke, and
 * then picks between sending that stroke now, waiting for the layout's text, or nothing. When text
 * does arrive, typeable_characters converts it, us_scan_code supplies a scan code if no key did,
 * and right_alt_gave_nothing tells whether Right Alt was really Alt. No state is kept between
 * calls; the caller remembers the pending key.
 */
#include "platform/sdl/window_keys.h"

#include <cctype>

#include "formats/code_page_437.h"

namespace pc::sdl {

namespace {

// Where each host key sits on the PC keyboard. Only places: what a key
// gives is the PC key table's business.
struct KeyPlace {
    // An SDL scancode names a position, not a letter, so the table holds for every host layout.
    SDL_Scancode host;
    PcKey pc;
};

constexpr PcKey main_key(uint8_t scan) { return {scan, false}; }
// Grey keys share scan codes with main ones, and the flag alone tells them apart: Home is grey
// 0x47, keypad 7 is main 0x47.
constexpr PcKey grey(uint8_t scan) { return {scan, true}; }

// Host keys must not repeat, as pc_key takes the first match, but two of them may share a PC key:
// BACKSLASH and NONUSHASH both give 0x2B. A host key not listed, such as Pause, has no PC place.
constexpr KeyPlace kPlaces[] = {
    {SDL_SCANCODE_ESCAPE, main_key(0x01)},
    {SDL_SCANCODE_1, main_key(0x02)},
    {SDL_SCANCODE_2, main_key(0x03)},
    {SDL_SCANCODE_3, main_key(0x04)},
    {SDL_SCANCODE_4, main_key(0x05)},
    {SDL_SCANCODE_5, main_key(0x06)},
    {SDL_SCANCODE_6, main_key(0x07)},
    {SDL_SCANCODE_7, main_key(0x08)},
    {SDL_SCANCODE_8, main_key(0x09)},
    {SDL_SCANCODE_9, main_key(0x0A)},
    {SDL_SCANCODE_0, main_key(0x0B)},
    {SDL_SCANCODE_MINUS, main_key(0x0C)},
    {SDL_SCANCODE_EQUALS, main_key(0x0D)},
    {SDL_SCANCODE_BACKSPACE, main_key(0x0E)},
    {SDL_SCANCODE_TAB, main_key(0x0F)},
    {SDL_SCANCODE_Q, main_key(0x10)},
    {SDL_SCANCODE_W, main_key(0x11)},
    {SDL_SCANCODE_E, main_key(0x12)},
    {SDL_SCANCODE_R, main_key(0x13)},
    {SDL_SCANCODE_T, main_key(0x14)},
    {SDL_SCANCODE_Y, main_key(0x15)},
    {SDL_SCANCODE_U, main_key(0x16)},
    {SDL_SCANCODE_I, main_key(0x17)},
    {SDL_SCANCODE_O, main_key(0x18)},
    {SDL_SCANCODE_P, main_key(0x19)},
    {SDL_SCANCODE_LEFTBRACKET, main_key(0x1A)},
    {SDL_SCANCODE_RIGHTBRACKET, main_key(0x1B)},
    {SDL_SCANCODE_RETURN, main_key(0x1C)},
    {SDL_SCANCODE_LCTRL, main_key(0x1D)},
    {SDL_SCANCODE_A, main_key(0x1E)},
    {SDL_SCANCODE_S, main_key(0x1F)},
    {SDL_SCANCODE_D, main_key(0x20)},
    {SDL_SCANCODE_F, main_key(0x21)},
    {SDL_SCANCODE_G, main_key(0x22)},
    {SDL_SCANCODE_H, main_key(0x23)},
    {SDL_SCANCODE_J, main_key(0x24)},
    {SDL_SCANCODE_K, main_key(0x25)},
    {SDL_SCANCODE_L, main_key(0x26)},
    {SDL_SCANCODE_SEMICOLON, main_key(0x27)},
    {SDL_SCANCODE_APOSTROPHE, main_key(0x28)},
    {SDL_SCANCODE_GRAVE, main_key(0x29)},
    {SDL_SCANCODE_LSHIFT, main_key(0x2A)},
    {SDL_SCANCODE_BACKSLASH, main_key(0x2B)},
    {SDL_SCANCODE_NONUSHASH, main_key(0x2B)},
    {SDL_SCANCODE_Z, main_key(0x2C)},
    {SDL_SCANCODE_X, main_key(0x2D)},
    {SDL_SCANCODE_C, main_key(0x2E)},
    {SDL_SCANCODE_V, main_key(0x2F)},
    {SDL_SCANCODE_B, main_key(0x30)},
    {SDL_SCANCODE_N, main_key(0x31)},
    {SDL_SCANCODE_M, main_key(0x32)},
    {SDL_SCANCODE_COMMA, main_key(0x33)},
    {SDL_SCANCODE_PERIOD, main_key(0x34)},
    {SDL_SCANCODE_SLASH, main_key(0x35)},
    {SDL_SCANCODE_RSHIFT, main_key(0x36)},
    {SDL_SCANCODE_KP_MULTIPLY, main_key(0x37)},
    {SDL_SCANCODE_LALT, main_key(0x38)},
    {SDL_SCANCODE_SPACE, main_key(0x39)},
    {SDL_SCANCODE_CAPSLOCK, main_key(0x3A)},
    {SDL_SCANCODE_F1, main_key(0x3B)},
    {SDL_SCANCODE_F2, main_key(0x3C)},
    {SDL_SCANCODE_F3, main_key(0x3D)},
    {SDL_SCANCODE_F4, main_key(0x3E)},
    {SDL_SCANCODE_F5, main_key(0x3F)},
    {SDL_SCANCODE_F6, main_key(0x40)},
    {SDL_SCANCODE_F7, main_key(0x41)},
    {SDL_SCANCODE_F8, main_key(0x42)},
    {SDL_SCANCODE_F9, main_key(0x43)},
    {SDL_SCANCODE_F10, main_key(0x44)},
    {SDL_SCANCODE_NUMLOCKCLEAR, main_key(0x45)},
    {SDL_SCANCODE_SCROLLLOCK, main_key(0x46)},
    {SDL_SCANCODE_KP_7, main_key(0x47)},
    {SDL_SCANCODE_KP_8, main_key(0x48)},
    {SDL_SCANCODE_KP_9, main_key(0x49)},
    {SDL_SCANCODE_KP_MINUS, main_key(0x4A)},
    {SDL_SCANCODE_KP_4, main_key(0x4B)},
    {SDL_SCANCODE_KP_5, main_key(0x4C)},
    {SDL_SCANCODE_KP_6, main_key(0x4D)},
    {SDL_SCANCODE_KP_PLUS, main_key(0x4E)},
    {SDL_SCANCODE_KP_1, main_key(0x4F)},
    {SDL_SCANCODE_KP_2, main_key(0x50)},
    {SDL_SCANCODE_KP_3, main_key(0x51)},
    {SDL_SCANCODE_KP_0, main_key(0x52)},
    {SDL_SCANCODE_KP_PERIOD, main_key(0x53)},
    {SDL_SCANCODE_NONUSBACKSLASH, main_key(0x56)},
    {SDL_SCANCODE_F11, main_key(0x57)},
    {SDL_SCANCODE_F12, main_key(0x58)},
    // The keys an enhanced keyboard sends with an E0 prefix.
    {SDL_SCANCODE_KP_ENTER, grey(0x1C)},
    {SDL_SCANCODE_RCTRL, grey(0x1D)},
    {SDL_SCANCODE_KP_DIVIDE, grey(0x35)},
    {SDL_SCANCODE_RALT, grey(0x38)},
    {SDL_SCANCODE_HOME, grey(0x47)},
    {SDL_SCANCODE_UP, grey(0x48)},
    {SDL_SCANCODE_PAGEUP, grey(0x49)},
    {SDL_SCANCODE_LEFT, grey(0x4B)},
    {SDL_SCANCODE_RIGHT, grey(0x4D)},
    {SDL_SCANCODE_END, grey(0x4F)},
    {SDL_SCANCODE_DOWN, grey(0x50)},
    {SDL_SCANCODE_PAGEDOWN, grey(0x51)},
    {SDL_SCANCODE_INSERT, grey(0x52)},
    {SDL_SCANCODE_DELETE, grey(0x53)},
    {SDL_SCANCODE_PRINTSCREEN, grey(0x37)},
};

// A key of the typing block (not the keypad), whose character the layout
// decides.
bool typing_key(PcKey key) {
    // This also rules out the keypad's Enter and slash, which are grey.
    if (key.grey) return false;
    // 0x37 is the keypad's star and 0x47 to 0x53 the rest of the main keypad block, while 0x56
    // beyond it is a typing key again. Function keys pass this test too, which is why decide_key
    // also asks printable.
    return key.scan != 0x37 && (key.scan < 0x47 || key.scan > 0x53);
}

// Enter, Tab, Backspace and Esc give codes below 0x20, so they count as strokes and do not wait
// for text.
bool printable(KeyStroke stroke) { return stroke.ascii >= 0x20 && stroke.ascii < 0x7F; }

}  // namespace

std::optional<PcKey> pc_key(SDL_Scancode scancode) {
    for (const KeyPlace& place : kPlaces) {
        if (place.host == scancode) return place.pc;
    }
    return std::nullopt;
}

bool is_modifier_key(SDL_Scancode scancode) {
    // The range relies on SDL numbering the left and right Ctrl, Shift, Alt and logo keys in one
    // unbroken run from LCTRL to RGUI.
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK ||
           scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK ||
           scancode == SDL_SCANCODE_MODE;
}

KeyModifiers pc_modifiers(uint16_t sdl_modifiers) {
    KeyModifiers m;
    m.shift = (sdl_modifiers & KMOD_SHIFT) != 0;
    m.ctrl = (sdl_modifiers & KMOD_CTRL) != 0;
    // Unlike the masks around it, this one takes the left key alone; decide_key looks at KMOD_RALT
    // itself.
    m.alt = (sdl_modifiers & KMOD_LALT) != 0;
    m.caps_lock = (sdl_modifiers & KMOD_CAPS) != 0;
    m.num_lock = (sdl_modifiers & KMOD_NUM) != 0;
    return m;
}

// The order of the tests matters: Ctrl and left Alt combinations are settled first, then keys that
// type, then Right Alt with the remaining keys. With no Ctrl or Alt, the A key becomes Text and F1
// a Stroke.
KeyDecision decide_key(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t sdl_modifiers) {
    using Kind = KeyDecision::Kind;
    const std::optional<PcKey> key = pc_key(scancode);
    if (!key) return {Kind::Text, std::nullopt};  // the layout may still type something with it
    KeyModifiers m = pc_modifiers(sdl_modifiers);
    if (m.ctrl || m.alt) {
        // Ctrl+Z is the Z the layout shows, wherever that key lies.
        PcKey chosen = *key;
        // SDL's letter keycodes are lower-case ASCII, so the cast loses nothing. On a German
        // layout the key at scan 0x15 gives "z", so Ctrl with it is looked up as the US Z key,
        // 0x2C. Keys that give other characters keep their place.
        if (keycode >= SDLK_a && keycode <= SDLK_z) {
            if (auto letter = us_key_for_character(static_cast<uint8_t>(keycode))) chosen = letter->key;
        }
        const std::optional<KeyStroke> stroke = bios_keystroke(chosen, m);
        return {stroke ? Kind::Stroke : Kind::Nothing, stroke};
    }
    // Right Alt is not in m, so this is what the key gives without it, and that decides below
    // whether the key is one that types.
    const std::optional<KeyStroke> plain = bios_keystroke(*key, m);
    if (!plain) return {Kind::Nothing, std::nullopt};
    // Right Alt alone: AltGr on most layouts, Alt on a US one. Its text
    // wins; without text it is the PC's Alt.
    const bool right_alt = (sdl_modifiers & KMOD_RALT) != 0;
    KeyModifiers with_alt = m;
    with_alt.alt = true;
    if (typing_key(*key) && printable(*plain)) {
        // The Alt stroke goes along as a fallback for the case that no text event follows; it may
        // be empty, and then the key gives nothing.
        return {Kind::Text, right_alt ? bios_keystroke(*key, with_alt) : std::nullopt};
    }
    // No layout text is awaited for these keys, so Right Alt can act as Alt at once.
    if (right_alt) {
        const std::optional<KeyStroke> stroke = bios_keystroke(*key, with_alt);
        return {stroke ? Kind::Stroke : Kind::Nothing, stroke};
    }
    // Keypad digits under Num Lock end here as well: they are printable, but typing_key refuses
    // them.
    return {Kind::Stroke, plain};
}

// Shift makes no difference to the result, so "a" and "A" both give 0x1E. A character that needs
// Ctrl counts as having no key.
uint8_t us_scan_code(uint8_t character) {
    const std::optional<TypedKey> typed = us_key_for_character(character);
    return typed && !typed->ctrl ? typed->key.scan : 0;
}

std::vector<char32_t> utf8_characters(std::string_view utf8) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        const int length = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 0;
        // The length check keeps the inner loop within the text when a sequence is cut off at the
        // end.
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            ++i;  // not a character: skipped
            continue;
        }
        // The shift leaves just the lead byte's payload bits. For é, bytes C3 A9, the mask is
        // 0x1F, which gives 3, and then 3 << 6 | 0x29 is 0xE9.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        bool whole = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
            whole = whole && (next & 0xC0) == 0x80;
            character = character << 6 | (next & 0x3F);
        }
        // A broken sequence moves on by one byte, so a good character right after a bad lead is
        // kept: C3 41 still yields "A".
        i += whole ? static_cast<std::size_t>(length) : 1;
        if (whole) out.push_back(character);
    }
    return out;
}

std::vector<uint8_t> typeable_characters(std::string_view utf8) {
    std::vector<uint8_t> out;
    for (char32_t character : utf8_characters(utf8)) {
        const std::optional<uint8_t> byte = formats::code_page_437_byte(character);
        // Control codes are refused here even when the code page has a byte for them; keys such as
        // Enter reach the PC as strokes instead.
        if (byte && *byte >= 0x20 && *byte != 0x7F) out.push_back(*byte);
    }
    return out;
}

bool right_alt_gave_nothing(uint8_t character, SDL_Keycode keycode, PcKey key) {
    // The keycode is the unshifted character, hence the lower-casing: "A" typed with Shift still
    // matches SDLK_a. The bound keeps tolower to ASCII.
    if (character < 0x80 && std::tolower(character) == keycode) return true;
    // This catches shifted symbols, whose keycode differs: "!" on the 1 key has US scan code 0x02,
    // the same as the key's. Grey keys are left out because their scan codes repeat main ones. A
    // character with no US key gives 0, which matches no place in kPlaces.
    return !key.grey && us_scan_code(character) == key.scan;
}

}  // namespace pc::sdl
