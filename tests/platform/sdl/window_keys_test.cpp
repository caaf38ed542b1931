#include "platform/sdl/window_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = pc::sdl::KeyDecision::Kind;

std::string shown(const pc::sdl::KeyDecision& d) {
    const char* kind = d.kind == Kind::Stroke ? "stroke" : d.kind == Kind::Text ? "text" : "nothing";
    std::string out = kind;
    if (d.stroke) out += " " + std::to_string(d.stroke->ascii) + "/" + std::to_string(d.stroke->scan);
    return out;
}

struct DecisionCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    uint16_t modifiers;
    const char* expected;
};

// Keys with a character of the layout wait for its text; every other key,
// and every key with Ctrl or Alt, is what the PC table gives.
TEST(SdlKeys, EachKeyIsTheTablesStrokeOrTheLayoutsText) {
    const DecisionCase cases[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "text"},
        {"Shift+1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "text"},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, "text"},
        {"a key the PC lacks", SDL_SCANCODE_INTERNATIONAL1, SDLK_UNKNOWN, KMOD_NONE, "text"},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "stroke 27/1"},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "stroke 13/28"},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, "stroke 13/28"},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, "stroke 10/28"},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, "stroke 9/15"},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, "stroke 0/15"},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "stroke 8/14"},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, "stroke 0/72"},
        {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, "stroke 0/115"},
        {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_RCTRL, "stroke 0/132"},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, "stroke 0/59"},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, "stroke 0/68"},
        {"Shift+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LSHIFT, "stroke 0/93"},
        {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT, "stroke 0/113"},
        {"right Alt+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_RALT, "stroke 0/113"},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, "stroke 0/134"},
        {"Ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "stroke 1/30"},
        {"Ctrl+z where the layout has it", SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL, "stroke 26/44"},
        {"Alt+x", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "stroke 0/45"},
        {"Ctrl+1", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "nothing"},
        // AltGr types the layout's character; without one it is Alt.
        {"AltGr+q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "text 0/16"},
        // The keypad is the same on every layout: the table decides.
        {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, "stroke 0/72"},
        {"Num keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "stroke 56/72"},
        {"Shift+Num keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, "stroke 0/72"},
        {"Num keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, "stroke 46/83"},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NONE, "stroke 47/53"},
        {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, "nothing"},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS, "nothing"},
    };
    for (const DecisionCase& c : cases) {
        EXPECT_EQ(shown(pc::sdl::decide_key(c.scancode, c.keycode, c.modifiers)), c.expected) << c.what;
    }
}

TEST(SdlKeys, HostKeysSitWhereThePcKeysDo) {
    const struct {
        SDL_Scancode scancode;
        uint8_t scan;
        bool grey;
    } cases[] = {{SDL_SCANCODE_A, 0x1E, false},     {SDL_SCANCODE_Q, 0x10, false},
                 {SDL_SCANCODE_Z, 0x2C, false},     {SDL_SCANCODE_1, 0x02, false},
                 {SDL_SCANCODE_0, 0x0B, false},     {SDL_SCANCODE_SPACE, 0x39, false},
                 {SDL_SCANCODE_KP_7, 0x47, false},  {SDL_SCANCODE_HOME, 0x47, true},
                 {SDL_SCANCODE_SLASH, 0x35, false}, {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
                 {SDL_SCANCODE_F11, 0x57, false},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false}};
    for (const auto& c : cases) {
        const auto key = pc::sdl::pc_key(c.scancode);
        ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(key->scan, c.scan) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(key->grey, c.grey) << SDL_GetScancodeName(c.scancode);
    }
    EXPECT_FALSE(pc::sdl::pc_key(SDL_SCANCODE_LGUI).has_value());

    const struct {
        char ch;
        uint8_t scan;
    } typed[] = {{'a', 0x1E}, {'A', 0x1E}, {'!', 0x02}, {'~', 0x29}, {' ', 0x39}, {'?', 0x35}, {'"', 0x28}};
    for (const auto& c : typed) EXPECT_EQ(pc::sdl::us_scan_code(static_cast<uint8_t>(c.ch)), c.scan) << c.ch;
    EXPECT_EQ(pc::sdl::us_scan_code(0x7F), 0);
}

// Text types what code page 437 shows: ASCII, and the accented letters and
// signs of its upper half; what it lacks (the euro) is dropped.
TEST(SdlKeys, TextTypesItsCodePage437Bytes) {
    const struct {
        const char* text;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"aZ~ ", {'a', 'Z', '~', ' '}},
        {"\xC3\xA9t\xC3\xA9", {0x82, 't', 0x82}},                        // "été"
        {"\xC3\xBC\xC3\xB1\xC2\xA3\xC3\x9F", {0x81, 0xA4, 0x9C, 0xE1}},  // "üñ£ß"
        {"a\tb", {'a', 'b'}},
        {"\xE2\x82\xAC", {}},  // "€"
        {"\xC3", {}},          // half a character
        {"\xFF"
         "a"
         "\x80",
         {'a'}},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::sdl::typeable_characters(c.text), c.expected) << c.text;
}

// Right Alt with a key: when the layout typed the key's own character it
// has no AltGr character there, and Right Alt is the PC's Alt.
TEST(SdlKeys, RightAltIsAltWhereTheLayoutTypesTheKeysOwnCharacter) {
    const pc::PcKey q{0x10, false}, two{0x03, false}, one{0x02, false}, z{0x2C, false};
    EXPECT_TRUE(pc::sdl::right_alt_gave_nothing('q', SDLK_q, q));      // US
    EXPECT_TRUE(pc::sdl::right_alt_gave_nothing('Q', SDLK_q, q));      // US, with Shift
    EXPECT_TRUE(pc::sdl::right_alt_gave_nothing('!', SDLK_1, one));    // US, Shift+1
    EXPECT_TRUE(pc::sdl::right_alt_gave_nothing('y', SDLK_y, z));      // German Y, where US has Z
    EXPECT_FALSE(pc::sdl::right_alt_gave_nothing('@', SDLK_q, q));     // German AltGr+Q
    EXPECT_FALSE(pc::sdl::right_alt_gave_nothing(0xFD, SDLK_2, two));  // German AltGr+2: "²"
    EXPECT_FALSE(pc::sdl::right_alt_gave_nothing('{', SDLK_7, pc::PcKey{0x08, false}));
}

}  // namespace
