/*
 * Checks how SDL keyboard input becomes PC keys, each a character code with a scan code. A key
 * with fixed codes gets both at once from special_key; a key that types a character must give
 * nothing there, and its text is filtered by typeable_characters instead. Scan codes are looked up
 * either by physical key or by character on the US layout. The tests are tables run through plain
 * function calls, with no window and no shared state.
 */
#include "platform/sdl/window_keys.h"

#include <gtest/gtest.h>

namespace {

using pc::KeyStroke;

struct SpecialCase {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    KeyStroke expected;
};

TEST(SdlKeys, SpecialKeysGiveTheirPcCodes) {
    // A character code of 0 marks an extended key, told apart by its scan code alone. Both Enter
    // keys give {13, 0x1C}, so a program cannot distinguish them.
    const SpecialCase cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, {27, 0x01}},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, {13, 0x1C}},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, {13, 0x1C}},
        {SDL_SCANCODE_TAB, SDLK_TAB, {9, 0x0F}},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, {8, 0x0E}},
        {SDL_SCANCODE_UP, SDLK_UP, {0, 0x48}},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, {0, 0x50}},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, {0, 0x4B}},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, {0, 0x4D}},
        {SDL_SCANCODE_HOME, SDLK_HOME, {0, 0x47}},
        {SDL_SCANCODE_END, SDLK_END, {0, 0x4F}},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, {0, 0x49}},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, {0, 0x51}},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, {0, 0x52}},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, {0, 0x53}},
        {SDL_SCANCODE_F1, SDLK_F1, {0, 0x3B}},
        {SDL_SCANCODE_F2, SDLK_F2, {0, 0x3C}},
        {SDL_SCANCODE_F10, SDLK_F10, {0, 0x44}},
        {SDL_SCANCODE_F11, SDLK_F11, {0, 0x85}},
        {SDL_SCANCODE_F12, SDLK_F12, {0, 0x86}},
        // The keypad without Num Lock.
        {SDL_SCANCODE_KP_8, SDLK_KP_8, {0, 0x48}},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, {0, 0x4F}},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, {0, 0x53}},
    };
    for (const SpecialCase& c : cases) {
        const auto key = pc::window::special_key(c.scancode, c.keycode, KMOD_NONE);
        // Stops before an empty result would be dereferenced.
        ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(*key, c.expected) << SDL_GetScancodeName(c.scancode);
    }
}

// Num Lock decides the keypad: KP_8 is {0, 0x48} in the table above, but with KMOD_NUM it gives
// nothing, because a digit will arrive as text. Answering here as well would enter the key twice.
// Shift alone has no codes to give.
TEST(SdlKeys, TypingKeysAndNumLockedKeypadWaitForTheirText) {
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        uint16_t modifiers;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE},         {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE},
        {SDL_SCANCODE_1, SDLK_1, KMOD_SHIFT},        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM}, {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(pc::window::special_key(c.scancode, c.keycode, c.modifiers).has_value())
            << SDL_GetScancodeName(c.scancode);
    }
}

TEST(SdlKeys, ScanCodesFollowThePhysicalKeyAndTheUsLayout) {
    const struct {
        SDL_Scancode scancode;
        uint8_t scan;
    } physical[] = {{SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_Z, 0x2C},
                    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_SPACE, 0x39},
                    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_LGUI, 0}};
    // 0 means that the key has no scan code here, as for the left GUI key.
    for (const auto& c : physical) EXPECT_EQ(pc::window::pc_scan_code(c.scancode), c.scan) << c.scancode;

    const struct {
        char ch;
        uint8_t scan;
    } typed[] = {{'a', 0x1E}, {'A', 0x1E}, {'!', 0x02}, {'~', 0x29}, {' ', 0x39}, {'?', 0x35}, {'"', 0x28}};
    // Shift does not change the scan code: 'a' and 'A' share 0x1E, and '!' gives 0x02, the code of
    // the 1 key.
    for (const auto& c : typed) EXPECT_EQ(pc::window::us_scan_code(static_cast<uint8_t>(c.ch)), c.scan) << c.ch;
    // 0x7F comes right after '~', the last printable character, and gives 0.
    EXPECT_EQ(pc::window::us_scan_code(0x7F), 0);
}

// The text is UTF-8, and bytes outside printable ASCII are dropped while their neighbours stay.
// The three bytes of the last row leave an empty list. A tab is dropped too, since special_key
// already delivers that key.
TEST(SdlKeys, OnlyPrintableAsciiIsTyped) {
    const struct {
        const char* text;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"aZ~ ", {'a', 'Z', '~', ' '}},
        {"\xC3\xA9t\xC3\xA9", {'t'}},  // "été": the accented letters have no PC key here
        {"a\tb", {'a', 'b'}},
        {"\xE2\x82\xAC", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::window::typeable_characters(c.text), c.expected) << c.text;
}

}  // namespace
