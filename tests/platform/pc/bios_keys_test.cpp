// The PC's key table as INT 16h gives it: character and scan code for keys
// with no modifier, Shift, Ctrl and Alt, Caps Lock and Num Lock.
#include "platform/pc/bios_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using pc::KeyModifiers;
using pc::KeyStroke;
using pc::PcKey;

// Designated initializers set just the members they name and the rest keep their defaults, so each
// constant differs from kNone in the keys and locks it lists. C++ wants the designators in
// declaration order, which is why shift and ctrl come before the locks.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kCaps{.caps_lock = true};
constexpr KeyModifiers kShiftCaps{.shift = true, .caps_lock = true};
constexpr KeyModifiers kNum{.num_lock = true};
constexpr KeyModifiers kShiftNum{.shift = true, .num_lock = true};
// Both held at once, for the row where Alt wins: Ctrl+Alt+x expects the Alt code 45, not the
// control code 24 that Ctrl makes of the letter x.
constexpr KeyModifiers kCtrlAlt{.ctrl = true, .alt = true};

// The second member is the grey flag, and it matters because two keys can share a scan code. 0x48
// without it is keypad 8, which Num Lock turns into '8'; 0x48 with it is the separate Up key,
// which stays 0x48 with Num Lock on.
constexpr PcKey main_key(uint8_t scan) { return {scan, false}; }
constexpr PcKey grey(uint8_t scan) { return {scan, true}; }
constexpr KeyStroke ch(uint8_t ascii, uint8_t scan) { return {ascii, scan}; }
// An extended stroke: character 0, with the scan half carrying the code. That code need not be the
// key's own scan code: F1 has scan 0x3B, which is 59, yet Shift+F1 expects 84.
constexpr KeyStroke ext(uint8_t scan) { return {0, scan}; }

struct Case {
    const char* what;
    PcKey key;
    KeyModifiers modifiers;
    // Empty means the key stores nothing. That is a different answer from an extended stroke,
    // which is stored with character 0.
    std::optional<KeyStroke> expected;
};

// Both sides of a comparison go through this, so a failure prints readable numbers. The bytes come
// out as integers, not characters: plain a gives "97/30", Alt+x gives "0/45", and a missing stroke
// gives "nothing", which no stored stroke can produce.
std::string shown(const std::optional<KeyStroke>& stroke) {
    if (!stroke) return "nothing";
    return std::to_string(stroke->ascii) + "/" + std::to_string(stroke->scan);
}

TEST(BiosKeys, EveryKindOfKeyWithEveryModifier) {
    // The rows take the ends of a run, so a wrong offset or a wrong boundary shows. F1 is 59
    // plain; 25 more gives 84 with Shift, 35 more gives 94 with Ctrl and 45 more gives 104 with
    // Alt, and the same offsets take F10 from 68 to 93, 103 and 113. On the digit row Alt adds
    // 0x76: scan 0x02 gives 0x78, and scan 0x0D gives 0x83.
    const Case cases[] = {
        // Letters: Caps Lock swaps the case, Shift swaps it back.
        {"a", main_key(0x1E), kNone, ch('a', 0x1E)},
        {"Shift+a", main_key(0x1E), kShift, ch('A', 0x1E)},
        {"Caps a", main_key(0x1E), kCaps, ch('A', 0x1E)},
        {"Shift+Caps a", main_key(0x1E), kShiftCaps, ch('a', 0x1E)},
        {"Ctrl+a", main_key(0x1E), kCtrl, ch(1, 0x1E)},
        {"Ctrl+z", main_key(0x2C), kCtrl, ch(26, 0x2C)},
        {"Ctrl+Caps a", main_key(0x1E), KeyModifiers{.ctrl = true, .caps_lock = true}, ch(1, 0x1E)},
        {"Alt+x", main_key(0x2D), kAlt, ext(45)},
        {"Alt+q", main_key(0x10), kAlt, ext(0x10)},
        {"Ctrl+Alt+x: Alt wins", main_key(0x2D), kCtrlAlt, ext(45)},
        // Digits and punctuation: Caps Lock leaves them alone.
        {"1", main_key(0x02), kNone, ch('1', 0x02)},
        {"Shift+1", main_key(0x02), kShift, ch('!', 0x02)},
        {"Caps 1", main_key(0x02), kCaps, ch('1', 0x02)},
        {"Ctrl+1", main_key(0x02), kCtrl, std::nullopt},
        {"Ctrl+2", main_key(0x03), kCtrl, ext(0x03)},
        {"Ctrl+6", main_key(0x07), kCtrl, ch(0x1E, 0x07)},
        {"Ctrl+-", main_key(0x0C), kCtrl, ch(0x1F, 0x0C)},
        {"Alt+1", main_key(0x02), kAlt, ext(0x78)},
        {"Alt+0", main_key(0x0B), kAlt, ext(0x81)},
        {"Alt+=", main_key(0x0D), kAlt, ext(0x83)},
        {"Shift+;", main_key(0x27), kShift, ch(':', 0x27)},
        {"Ctrl+[", main_key(0x1A), kCtrl, ch(0x1B, 0x1A)},
        {"Ctrl+\\", main_key(0x2B), kCtrl, ch(0x1C, 0x2B)},
        {"Shift+`", main_key(0x29), kShift, ch('~', 0x29)},
        {"Space", main_key(0x39), kNone, ch(' ', 0x39)},
        {"Ctrl+Space", main_key(0x39), kCtrl, ch(' ', 0x39)},
        // The control keys.
        {"Esc", main_key(0x01), kNone, ch(27, 0x01)},
        {"Alt+Esc", main_key(0x01), kAlt, ext(0x01)},
        {"Backspace", main_key(0x0E), kNone, ch(8, 0x0E)},
        {"Ctrl+Backspace", main_key(0x0E), kCtrl, ch(0x7F, 0x0E)},
        {"Tab", main_key(0x0F), kNone, ch(9, 0x0F)},
        {"Shift+Tab", main_key(0x0F), kShift, ext(15)},
        {"Ctrl+Tab", main_key(0x0F), kCtrl, ext(0x94)},
        {"Alt+Tab", main_key(0x0F), kAlt, ext(0xA5)},
        {"Enter", main_key(0x1C), kNone, ch(13, 0x1C)},
        {"Shift+Enter", main_key(0x1C), kShift, ch(13, 0x1C)},
        {"Ctrl+Enter", main_key(0x1C), kCtrl, ch(10, 0x1C)},
        {"Alt+Enter", main_key(0x1C), kAlt, ext(0x1C)},
        // Function keys: four runs of codes, F11 and F12 their own.
        {"F1", main_key(0x3B), kNone, ext(59)},
        {"F10", main_key(0x44), kNone, ext(68)},
        {"Shift+F1", main_key(0x3B), kShift, ext(84)},
        {"Shift+F10", main_key(0x44), kShift, ext(93)},
        {"Ctrl+F1", main_key(0x3B), kCtrl, ext(94)},
        {"Ctrl+F10", main_key(0x44), kCtrl, ext(103)},
        {"Alt+F1", main_key(0x3B), kAlt, ext(104)},
        {"Alt+F10", main_key(0x44), kAlt, ext(113)},
        {"F11", main_key(0x57), kNone, ext(133)},
        {"F12", main_key(0x58), kNone, ext(134)},
        {"Shift+F11", main_key(0x57), kShift, ext(135)},
        {"Shift+F12", main_key(0x58), kShift, ext(136)},
        {"Ctrl+F11", main_key(0x57), kCtrl, ext(137)},
        {"Ctrl+F12", main_key(0x58), kCtrl, ext(138)},
        {"Alt+F11", main_key(0x57), kAlt, ext(139)},
        {"Alt+F12", main_key(0x58), kAlt, ext(140)},
        // The grey keys: Shift and Num Lock change nothing, Ctrl and Alt have codes of their own.
        {"Up", grey(0x48), kNone, ext(0x48)},
        {"Shift+Up", grey(0x48), kShift, ext(0x48)},
        {"Num Up", grey(0x48), kNum, ext(0x48)},
        {"Ctrl+Left", grey(0x4B), kCtrl, ext(115)},
        {"Ctrl+Right", grey(0x4D), kCtrl, ext(116)},
        {"Ctrl+Home", grey(0x47), kCtrl, ext(119)},
        {"Ctrl+End", grey(0x4F), kCtrl, ext(117)},
        {"Ctrl+PgUp", grey(0x49), kCtrl, ext(132)},
        {"Ctrl+PgDn", grey(0x51), kCtrl, ext(118)},
        {"Ctrl+Up", grey(0x48), kCtrl, ext(0x8D)},
        {"Ctrl+Down", grey(0x50), kCtrl, ext(0x91)},
        {"Ctrl+Ins", grey(0x52), kCtrl, ext(0x92)},
        {"Ctrl+Del", grey(0x53), kCtrl, ext(0x93)},
        {"Alt+Up", grey(0x48), kAlt, ext(0x98)},
        {"Alt+Down", grey(0x50), kAlt, ext(0xA0)},
        {"Alt+Left", grey(0x4B), kAlt, ext(0x9B)},
        {"Alt+Right", grey(0x4D), kAlt, ext(0x9D)},
        {"Alt+Home", grey(0x47), kAlt, ext(0x97)},
        {"Alt+End", grey(0x4F), kAlt, ext(0x9F)},
        {"Alt+PgUp", grey(0x49), kAlt, ext(0x99)},
        {"Alt+PgDn", grey(0x51), kAlt, ext(0xA1)},
        {"Alt+Ins", grey(0x52), kAlt, ext(0xA2)},
        {"Alt+Del", grey(0x53), kAlt, ext(0xA3)},
        {"keypad Enter", grey(0x1C), kNone, ch(13, 0x1C)},
        {"Ctrl+keypad Enter", grey(0x1C), kCtrl, ch(10, 0x1C)},
        {"Alt+keypad Enter", grey(0x1C), kAlt, ext(0xA6)},
        {"keypad /", grey(0x35), kNone, ch('/', 0x35)},
        {"Ctrl+keypad /", grey(0x35), kCtrl, ext(0x95)},
        {"Alt+keypad /", grey(0x35), kAlt, ext(0xA4)},
        // The keypad: Num Lock or Shift types the digit, both together navigate.
        {"keypad 8", main_key(0x48), kNone, ext(0x48)},
        {"Num keypad 8", main_key(0x48), kNum, ch('8', 0x48)},
        {"Shift+keypad 8", main_key(0x48), kShift, ch('8', 0x48)},
        {"Shift+Num keypad 8", main_key(0x48), kShiftNum, ext(0x48)},
        {"Num keypad 0", main_key(0x52), kNum, ch('0', 0x52)},
        {"Num keypad .", main_key(0x53), kNum, ch('.', 0x53)},
        {"keypad 5", main_key(0x4C), kNone, ext(0x4C)},
        {"Num keypad 5", main_key(0x4C), kNum, ch('5', 0x4C)},
        {"Ctrl+keypad 7", main_key(0x47), kCtrl, ext(119)},
        {"Ctrl+Num keypad 4", main_key(0x4B), KeyModifiers{.ctrl = true, .num_lock = true}, ext(115)},
        {"Alt+keypad 1: composes a code", main_key(0x4F), kAlt, std::nullopt},
        {"keypad -", main_key(0x4A), kNone, ch('-', 0x4A)},
        {"keypad +", main_key(0x4E), kNum, ch('+', 0x4E)},
        {"keypad *", main_key(0x37), kNone, ch('*', 0x37)},
        {"Ctrl+keypad -", main_key(0x4A), kCtrl, ext(0x8E)},
        {"Ctrl+keypad +", main_key(0x4E), kCtrl, ext(0x90)},
        {"Ctrl+keypad *", main_key(0x37), kCtrl, ext(0x96)},
        // Keys that put nothing in the buffer.
        {"Left Shift", main_key(0x2A), kNone, std::nullopt},
        {"Ctrl", main_key(0x1D), kShift, std::nullopt},
        {"Alt", main_key(0x38), kNone, std::nullopt},
        {"Caps Lock", main_key(0x3A), kNone, std::nullopt},
        {"Num Lock", main_key(0x45), kNone, std::nullopt},
        {"no such key", main_key(0x7E), kNone, std::nullopt},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ does not stop the test, so one run reports all the wrong rows; the label is
        // what tells them apart, since they share this line.
        EXPECT_EQ(shown(pc::bios_keystroke(c.key, c.modifiers)), shown(c.expected)) << c.what;
    }
}

// PrtSc stores a word only with Ctrl (7200h); alone it prints the screen,
// with Alt it is SysReq.
TEST(BiosKeys, OnlyCtrlPrtScStoresAWord) {
    const PcKey prtsc{pc::scan::kPrintScreen, true};
    // The word 7200h is the scan code 0x72 in the high byte and character 0 in the low byte.
    EXPECT_EQ(shown(pc::bios_keystroke(prtsc, kCtrl)), shown(KeyStroke{0, 0x72}));
    // An empty answer is required here, not a stroke of zeros, which would still count as a word
    // stored.
    for (const KeyModifiers m : {KeyModifiers{}, kShift, kAlt}) EXPECT_FALSE(pc::bios_keystroke(prtsc, m).has_value());
}

TEST(BiosKeys, KeypadDigitsAreTheKeypadsOwn) {
    // Indexed by scan - 0x47, with -1 for a key that has no digit: 0x4A is minus, 0x4E is plus and
    // 0x53 is the point. Scan 0x4B, for example, is index 4 and gives 4.
    const int expected[] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};
    for (int scan = 0x47; scan <= 0x53; ++scan) {
        const std::optional<int> digit = pc::keypad_digit({static_cast<uint8_t>(scan), false});
        // Folding "no digit" into -1 is unambiguous because digits run from 0 to 9. Testing for
        // zero instead would confuse scan 0x52, whose digit is 0, with a key that has none.
        EXPECT_EQ(digit.value_or(-1), expected[scan - 0x47]) << scan;
        EXPECT_FALSE(pc::keypad_digit({static_cast<uint8_t>(scan), true}).has_value()) << scan;  // the grey keys
    }
    EXPECT_FALSE(pc::keypad_digit({0x02, false}).has_value());  // the 1 of the typing keys
}

// A PC program that checks for F10 sees 68 only for the plain key.
TEST(BiosKeys, OnlyThePlainF10IsF10) {
    const PcKey f10 = main_key(pc::scan::kF10);
    for (const KeyModifiers m : {kShift, kCtrl, kAlt}) {
        const std::optional<KeyStroke> stroke = pc::bios_keystroke(f10, m);
        // The optional is dereferenced below, so an empty one has to stop the test here.
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->ascii, 0);
        // The table test pins the real codes: 93 with Shift, 103 with Ctrl and 113 with Alt. Here
        // it matters only that none of them can be taken for plain F10.
        EXPECT_NE(stroke->scan, 68);
    }
}

// Text typed without a key press goes through the key that types it on a
// US keyboard, and that key, pressed as said, gives the character back.
TEST(BiosKeys, EveryPrintableCharacterHasItsUsKey) {
    // From space up to '~', which is 0x7E. 0x7F is left out because it is a control code, reached
    // by Ctrl+Backspace in the next test.
    for (int c = 0x20; c < 0x7F; ++c) {
        const auto typed = pc::us_key_for_character(static_cast<uint8_t>(c));
        ASSERT_TRUE(typed.has_value()) << c;
        // Some characters sit on two keys: '/' comes from scan 0x35 with or without the grey flag.
        // The lookup has to choose the one among the typing keys.
        EXPECT_FALSE(typed->key.grey) << c;
        EXPECT_FALSE(typed->ctrl) << c;
        // Shift alone is copied, since Ctrl has just been checked to be off, and the locks stay at
        // their defaults. Caps Lock on would swap the case of letters and break the round trip.
        // 'A' comes back as scan 0x1E with Shift, which bios_keystroke turns into 'A' again.
        KeyModifiers m;
        m.shift = typed->shift;
        const auto stroke = pc::bios_keystroke(typed->key, m);
        ASSERT_TRUE(stroke.has_value()) << c;
        EXPECT_EQ(stroke->ascii, c) << c;
    }
}

TEST(BiosKeys, ControlCodesComeFromTheirKeys) {
    // Several codes can be made in two ways, so the table fixes which key the lookup must return.
    // Code 27 is both Esc and Ctrl+[, and the expected scan 0x01 settles it as Esc without Ctrl.
    // Code 10 needs Ctrl, because Enter alone gives 13.
    const struct {
        uint8_t code;
        uint8_t scan;
        bool ctrl;
    } cases[] = {
        {27, 0x01, false},                                       // Esc, not Ctrl+[
        {8, 0x0E, false},                                        // Backspace, not Ctrl+H
        {9, 0x0F, false},  {13, 0x1C, false}, {10, 0x1C, true},  // Ctrl+Enter
        {1, 0x1E, true},   {26, 0x2C, true},  {0x7F, 0x0E, true},
    };
    for (const auto& c : cases) {
        const auto typed = pc::us_key_for_character(c.code);
        ASSERT_TRUE(typed.has_value()) << int(c.code);
        // The cast makes a failure print the code as a number; streamed as uint8_t it would come
        // out as a raw control character.
        EXPECT_EQ(typed->key.scan, c.scan) << int(c.code);
        EXPECT_EQ(typed->ctrl, c.ctrl) << int(c.code);
    }
    // Character 0 marks an extended stroke, so it names no single key, and 200 lies outside ASCII.
    // Both have to come back empty rather than as some default key.
    EXPECT_FALSE(pc::us_key_for_character(0).has_value());
    EXPECT_FALSE(pc::us_key_for_character(200).has_value());
}

}  // namespace
