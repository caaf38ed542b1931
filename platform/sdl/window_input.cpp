// Host events into the machine: keys (Alt+Enter, Ctrl+F1, Ctrl+F10 and
// Ctrl+F12 are the window's own), the pointer, the buttons, and closing the
// window.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/sdl/window_host_private.h"
#include "platform/sdl/window_keys.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_window.h"

namespace pc::sdl {

namespace {
int button_bit(Uint8 button) {
    if (button == SDL_BUTTON_LEFT) return 1;
    if (button == SDL_BUTTON_RIGHT) return 2;
    return 0;
}
}  // namespace

void SdlHost::pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    type_text_that_never_came();
    if (keys_taken() != keys_seen_) {
        keys_seen_ = keys_taken();
        display_version_at_key_ = display_version();
    }
    if (!title_note_.empty() && now_ms() >= title_note_until_ms_) {
        title_note_.clear();
        update_title();
    }
}

// Closing the window ends the program at its look; during the fatal error
// report the run still ends as that report ends.
void SdlHost::end_if_closed() {
    if (display_went_away()) quit_requested_ = true;  // as a closed window ends it
    if (!quit_requested_) return;
    if (recorder_) recorder_->closed(input_looks_);
    throw ProgramEnd{in_fatal_report() ? 1 : 0};
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: quit_requested_ = true; break;  // a signal: no question
        case SDL_WINDOWEVENT: handle_window(event.window); break;
        case SDL_KEYDOWN: handle_key_down(event.key); break;
        case SDL_KEYUP: handle_key_up(event.key); break;
        case SDL_TEXTINPUT: handle_text(event.text.text); break;
        case SDL_MOUSEMOTION: handle_motion(event.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: handle_button(event.button); break;
        case SDL_SYSWMEVENT: take_real_size(event); return;
        default: return;
    }
    ++events_;
}

// X tells the window's own size as it changes.
void SdlHost::take_real_size(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg) return;
    const std::optional<present::Size> size = x11_configured_size(*event.syswm.msg, window_.get());
    if (!size || (real_size_ && real_size_->w == size->w && real_size_->h == size->h)) return;
    real_size_ = size;
    window_dirty_ = true;
}

void SdlHost::handle_window(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: close_requested(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys and buttons let go outside the window would never come up.
            release_held_keys();
            if (buttons_ != 0) send_buttons(buttons_ = 0);
            break;
        default: window_dirty_ = true; break;  // exposed, resized, shown, ...
    }
}

void SdlHost::handle_key_down(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    const SDL_Keycode keycode = event.keysym.sym;
    const uint16_t modifiers = event.keysym.mod;
    const PendingText drop{scancode, 0, true, false};
    // The machine repeats held keys itself; the host's repeat and the text
    // it types are dropped.
    if (event.repeat) {
        pending_ = drop;
        return;
    }
    const KeyDecision decision = decide_key(scancode, keycode, modifiers);
    const bool modifier_key = is_modifier_key(scancode);
    if (help_shown_) {
        // Any key closes the card and goes to neither the program nor the
        // window; Shift and the like are only on their way to a key.
        if (modifier_key) return;
        pending_ = drop;
        return toggle_help();
    }
    if (handle_window_key(scancode, keycode, modifiers) || handle_bios_key(scancode, modifiers)) {
        pending_ = drop;
        return;
    }
    switch (decision.kind) {
        case KeyDecision::Kind::Stroke:
            pending_ = drop;  // Alt+x may still bring its "x"
            return press(scancode, *decision.stroke);
        case KeyDecision::Kind::Text: {
            const std::optional<PcKey> key = pc_key(scancode);
            const bool right_alt = (modifiers & KMOD_RALT) && !(modifiers & (KMOD_LALT | KMOD_CTRL));
            pending_ = PendingText{scancode, key ? key->scan : uint8_t{0}, false, false, decision.stroke, right_alt,
                                   keycode,  key.value_or(PcKey{})};
            return;
        }
        case KeyDecision::Kind::Nothing:
            if (!modifier_key) pending_ = drop;
            return;
    }
}

// Alt+Enter, Ctrl+F10, Ctrl+F12 and Ctrl+F1 are the window's.
bool SdlHost::handle_window_key(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers) {
    if (keycode == SDLK_RETURN && (modifiers & KMOD_ALT)) {
        toggle_fullscreen();
        return true;
    }
    if (!(modifiers & KMOD_CTRL) || (modifiers & KMOD_ALT)) return false;
    switch (scancode) {
        case SDL_SCANCODE_F10: toggle_capture(); return true;
        case SDL_SCANCODE_F12: take_screenshot(); return true;
        case SDL_SCANCODE_F1: toggle_help(); return true;
        default: return false;
    }
}

// What the BIOS keyboard interrupt does itself: Ctrl+Break (Ctrl with Pause,
// or with Scroll Lock as on the old keyboards), and Alt with keypad digits,
// which compose a character code typed when Alt goes up.
bool SdlHost::handle_bios_key(SDL_Scancode scancode, uint16_t modifiers) {
    if ((modifiers & KMOD_CTRL) && (scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK)) {
        ctrl_break();
        return true;
    }
    if (!(modifiers & KMOD_ALT) || (modifiers & KMOD_CTRL)) return false;
    const std::optional<PcKey> key = pc_key(scancode);
    const std::optional<int> digit = key ? keypad_digit(*key) : std::nullopt;
    if (!digit) return false;
    alt_keypad_digit(*digit);
    return true;
}

// A key whose text did not come with it (AltGr with a key the layout
// gives nothing on) is what the PC gives for it.
void SdlHost::type_text_that_never_came() {
    if (!pending_ || pending_->drop_text || !pending_->without_text) return;
    const PendingText from = *std::exchange(pending_, std::nullopt);
    if (from.released) return send_key_press(*from.without_text);
    press(from.scancode, *from.without_text);
}

void SdlHost::handle_key_up(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    if (scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT) alt_released();
    if (pending_ && pending_->scancode == scancode) pending_->released = true;
    if (const std::optional<KeyStroke> key = held_.went_up(scancode)) send_key_up(*key);
}

// The character goes with the key that typed it, so it stays held as long
// as that key; text that came without a key press is one press and release.
void SdlHost::handle_text(const char* text) {
    const std::optional<PendingText> from = std::exchange(pending_, std::nullopt);
    if (from && from->drop_text) return;
    const std::vector<uint8_t> characters = typeable_characters(text);
    if (from && from->right_alt && from->without_text && characters.size() == 1 &&
        right_alt_gave_nothing(characters[0], from->keycode, from->key)) {
        if (from->released) return send_key_press(*from->without_text);
        return press(from->scancode, *from->without_text);
    }
    bool first = true;
    for (uint8_t ch : characters) {
        const uint8_t scan = from && from->scan ? from->scan : us_scan_code(ch);
        if (first && from && !from->released) {
            press(from->scancode, {ch, scan});
        } else {
            send_key_press({ch, scan});
        }
        first = false;
    }
}

void SdlHost::press(SDL_Scancode scancode, KeyStroke key) {
    if (const std::optional<KeyStroke> lost = held_.went_down(scancode, key)) send_key_up(*lost);
    send_key_down(key);
}

void SdlHost::release_held_keys() {
    for (const KeyStroke key : held_.release_all()) send_key_up(key);
    pending_.reset();
}

void SdlHost::handle_motion(const SDL_MouseMotionEvent& event) {
    if (captured_) return send_pointer_by(event.xrel, event.yrel);
    move_pointer_to(event.x, event.y);
}

void SdlHost::handle_button(const SDL_MouseButtonEvent& event) {
    const int bit = button_bit(event.button);
    if (bit == 0) return;
    if (help_shown_ && event.state == SDL_PRESSED) return toggle_help();  // the click only closes the card
    if (!captured_) move_pointer_to(event.x, event.y);
    buttons_ = event.state == SDL_PRESSED ? buttons_ | bit : buttons_ & ~bit;
    send_buttons(buttons_);
}

// Window coordinates through the letterbox and the zoom to the driver's
// column (twice the screen x) and row.
void SdlHost::move_pointer_to(int wx, int wy) {
    int window_w = 0, window_h = 0;
    SDL_GetWindowSize(window_.get(), &window_w, &window_h);
    const present::Size output = output_size();
    if (window_w > 0 && window_h > 0) {
        wx = static_cast<int>(static_cast<long long>(wx) * output.w / window_w);
        wy = static_cast<int>(static_cast<long long>(wy) * output.h / window_h);
    }
    send_pointer_to(present::window_to_screen(picture_rect(), wx, wy));
}

// ------------------------------------------- the person's input ----

void SdlHost::send_key_down(KeyStroke key) { key_down(key); }

void SdlHost::send_key_up(KeyStroke key) { key_up(key); }

void SdlHost::send_key_press(KeyStroke key) { key_press(key); }

// A click shorter than the program's pass is still seen (the machine holds
// an unread press until the program's next read).
void SdlHost::send_buttons(int mask) { mouse_buttons_from_person(mask); }

void SdlHost::send_pointer_to(present::ScreenPoint point) { mouse_move_to(2 * point.x, point.y); }

// A captured pointer moves by mickeys.
void SdlHost::send_pointer_by(int dx, int dy) { mouse_move_by(dx, dy); }

// The person's timing starts once a replayed script is done, and the person
// is told: keys given before then reach the program amid the script's.
void SdlHost::record_progress() {
    if (!player_ || script_recorded_done_ || !player_->finished()) return;
    script_recorded_done_ = true;
    std::fprintf(stderr, "%s: the script is replayed; carry on\n", program_name().c_str());
    if (recorder_) recorder_->script_done(input_looks_);
}

void SdlHost::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_dirty_ = true;
}

// Captured, host motion drives the driver with its own ranges and
// sensitivity; letting go puts the host cursor where the pointer was.
void SdlHost::toggle_capture() {
    if (!captured_) {
        captured_ = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
        return update_title();
    }
    SDL_SetRelativeMouseMode(SDL_FALSE);
    captured_ = false;
    const present::Rect picture = picture_rect();
    const int x = std::min(mouse_column() / 2, kScreenWidth - 1);
    const int y = std::min(mouse_row(), kScreenHeight - 1);
    const present::Rect spot = present::screen_to_window(picture, x, y, 1, 1);
    SDL_WarpMouseInWindow(window_.get(), spot.x, spot.y);
    update_title();
}

void SdlHost::update_title() {
    if (opening() || !window_) return;  // the window takes it as it opens
    std::string title = options_.title;
    if (captured_) title += " - Ctrl+F10 releases the mouse";
    if (close_again_quits_) title += " - close again to quit, unsaved work is lost";
    if (!title_note_.empty()) title += " - " + title_note_;
    if (replaying_fast_)
        title +=
            " - replaying\u2026 " + std::to_string(player_->steps_done()) + " of " + std::to_string(player_->steps());
    SDL_SetWindowTitle(window_.get(), title.c_str());
}

// For a few seconds, say, a screenshot's name.
void SdlHost::show_title_note(const std::string& note) {
    constexpr double kNoteMs = 4000;
    title_note_ = note;
    title_note_until_ms_ = now_ms() + kNoteMs;
    update_title();
}

}  // namespace pc::sdl
