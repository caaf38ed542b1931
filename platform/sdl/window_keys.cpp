#include "platform/sdl/window_keys.h"


namespace pc::window {

namespace {

constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;

KeyStroke extended(uint8_t scan) { return {0, scan}; }

std::optional<KeyStroke> function_key(SDL_Keycode keycode) {
    if (keycode >= SDLK_F1 && keycode <= SDLK_F10) {
        return extended(static_cast<uint8_t>(0x3B + (keycode - SDLK_F1)));
    }
    if (keycode == SDLK_F11) return extended(0x85);
    if (keycode == SDLK_F12) return extended(0x86);
    return std::nullopt;
}

std::optional<KeyStroke> editing_key(SDL_Keycode keycode) {
    switch (keycode) {
        case SDLK_ESCAPE: return KeyStroke{27, kEsc};
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyStroke{13, kEnter};
        case SDLK_TAB: return KeyStroke{9, kTab};
        case SDLK_BACKSPACE: return KeyStroke{8, kBackspace};
        case SDLK_UP: return extended(kUp);
        case SDLK_DOWN: return extended(kDown);
        case SDLK_LEFT: return extended(kLeft);
        case SDLK_RIGHT: return extended(kRight);
        case SDLK_HOME: return extended(kHome);
        case SDLK_END: return extended(kEnd);
        case SDLK_PAGEUP: return extended(kPgUp);
        case SDLK_PAGEDOWN: return extended(kPgDn);
        case SDLK_INSERT: return extended(kIns);
        case SDLK_DELETE: return extended(kDel);
        default: return std::nullopt;
    }
}

// The keypad's second meaning, with Num Lock off.
std::optional<KeyStroke> keypad_navigation(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_KP_7: return extended(kHome);
        case SDL_SCANCODE_KP_8: return extended(kUp);
        case SDL_SCANCODE_KP_9: return extended(kPgUp);
        case SDL_SCANCODE_KP_4: return extended(kLeft);
        case SDL_SCANCODE_KP_6: return extended(kRight);
        case SDL_SCANCODE_KP_1: return extended(kEnd);
        case SDL_SCANCODE_KP_2: return extended(kDown);
        case SDL_SCANCODE_KP_3: return extended(kPgDn);
        case SDL_SCANCODE_KP_0: return extended(kIns);
        case SDL_SCANCODE_KP_PERIOD: return extended(kDel);
        default: return std::nullopt;
    }
}

struct ScanPair {
    SDL_Scancode host;
    uint8_t pc;
};

constexpr ScanPair kScanTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_KP_DIVIDE, 0x35}, {SDL_SCANCODE_KP_ENTER, 0x1C},
};

// The US layout: unshifted and shifted character of each typing key.
struct UsKey {
    char plain, shifted;
    uint8_t scan;
};

constexpr UsKey kUsLayout[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06}, {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09},
    {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C}, {'=', '+', 0x0D},
    {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13},
    {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {'a', 'A', 0x1E}, {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21},
    {'g', 'G', 0x22}, {'h', 'H', 0x23}, {'j', 'J', 0x24}, {'k', 'K', 0x25},
    {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32},
    {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39},
};

bool is_keypad_navigation_key(SDL_Scancode scancode) {
    return keypad_navigation(scancode).has_value();
}

}  // namespace

std::optional<KeyStroke> special_key(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers) {
    if (is_keypad_navigation_key(scancode)) {
        if (modifiers & KMOD_NUM) return std::nullopt;  // it types a digit or a point
        return keypad_navigation(scancode);
    }
    if (auto key = function_key(keycode)) return key;
    return editing_key(keycode);
}

uint8_t pc_scan_code(SDL_Scancode scancode) {
    for (const ScanPair& pair : kScanTable) {
        if (pair.host == scancode) return pair.pc;
    }
    return 0;
}

uint8_t us_scan_code(uint8_t character) {
    for (const UsKey& key : kUsLayout) {
        if (key.plain == static_cast<char>(character) || key.shifted == static_cast<char>(character)) {
            return key.scan;
        }
    }
    return 0;
}

std::vector<uint8_t> typeable_characters(std::string_view utf8) {
    std::vector<uint8_t> out;
    for (char c : utf8) {
        const auto byte = static_cast<uint8_t>(c);
        // Bytes of a multi-byte sequence are all 0x80 or above, so skipping
        // them drops exactly the characters outside ASCII.
        if (byte >= 0x20 && byte < 0x7F) out.push_back(byte);
    }
    return out;
}

}  // namespace pc::window
