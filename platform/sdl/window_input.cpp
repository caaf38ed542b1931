// Host events into the machine: keys (Alt+Enter and Ctrl+F10 are the
// window's own), the pointer, the buttons, and closing the window.
#include <algorithm>
#include <utility>

#include "platform/sdl/window_host.h"
#include "platform/sdl/window_keys.h"

namespace pc::window {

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
}

// Closing the window ends the program at its look; during the fatal error
// report the run still ends as that report ends.
void SdlHost::end_if_closed() {
    if (!quit_requested_) return;
    if (recorder_) recorder_->closed(input_looks_);
    throw ProgramEnd{in_fatal_report() ? 1 : 0, {}};
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: quit_requested_ = true; break;
        case SDL_WINDOWEVENT: handle_window(event.window); break;
        case SDL_KEYDOWN: handle_key_down(event.key); break;
        case SDL_KEYUP: handle_key_up(event.key); break;
        case SDL_TEXTINPUT: handle_text(event.text.text); break;
        case SDL_MOUSEMOTION: handle_motion(event.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: handle_button(event.button); break;
        default: return;
    }
    ++events_;
}

void SdlHost::handle_window(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_requested_ = true; break;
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
    const auto special = special_key(scancode, keycode, modifiers);
    if (event.repeat) {
        // The machine repeats held keys itself; the host's repeat and the
        // text it types are dropped.
        if (!special) pending_ = PendingText{scancode, 0, true, false};
        return;
    }
    if (keycode == SDLK_RETURN && (modifiers & KMOD_ALT)) return toggle_fullscreen();
    if (keycode == SDLK_F10 && (modifiers & KMOD_CTRL)) return toggle_capture();
    if (special) {
        pending_.reset();
        return press(scancode, *special);
    }
    pending_ = PendingText{scancode, pc_scan_code(scancode), false, false};
}

void SdlHost::handle_key_up(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    if (pending_ && pending_->scancode == scancode) pending_->released = true;
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->scancode != scancode) continue;
        const KeyStroke key = it->key;
        held_.erase(it);
        send_key_up(key);
        return;
    }
}

// The character goes with the key that typed it, so it stays held as long
// as that key; text that came without a key press is one press and release.
void SdlHost::handle_text(const char* text) {
    const std::optional<PendingText> from = std::exchange(pending_, std::nullopt);
    if (from && from->repeat) return;
    bool first = true;
    for (uint8_t ch : typeable_characters(text)) {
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
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->scancode != scancode) continue;
        send_key_up(it->key);  // its release was lost
        held_.erase(it);
        break;
    }
    held_.push_back({scancode, key});
    send_key_down(key);
}

void SdlHost::release_held_keys() {
    for (const HeldKey& held : std::exchange(held_, {})) send_key_up(held.key);
    pending_.reset();
}

void SdlHost::handle_motion(const SDL_MouseMotionEvent& event) {
    if (captured_) return send_pointer_by(event.xrel, event.yrel);
    move_pointer_to(event.x, event.y);
}

void SdlHost::handle_button(const SDL_MouseButtonEvent& event) {
    const int bit = button_bit(event.button);
    if (bit == 0) return;
    if (!captured_) move_pointer_to(event.x, event.y);
    buttons_ = event.state == SDL_PRESSED ? buttons_ | bit : buttons_ & ~bit;
    send_buttons(buttons_);
}

// Window coordinates through the letterbox and the zoom to the driver's
// column (twice the screen x) and row.
void SdlHost::move_pointer_to(int wx, int wy) {
    int window_w = 0, window_h = 0;
    SDL_GetWindowSize(window_, &window_w, &window_h);
    const Size output = output_size();
    if (window_w > 0 && window_h > 0) {
        wx = static_cast<int>(static_cast<long long>(wx) * output.w / window_w);
        wy = static_cast<int>(static_cast<long long>(wy) * output.h / window_h);
    }
    send_pointer_to(window_to_screen(picture_rect(), wx, wy));
}

// ------------------------------------------- the person's input ----

void SdlHost::send_key_down(KeyStroke key) {
    key_down(key);
}

void SdlHost::send_key_up(KeyStroke key) {
    key_up(key);
}

void SdlHost::send_key_press(KeyStroke key) {
    key_press(key);
}

void SdlHost::send_buttons(int mask) {
    mouse_set_buttons(mask);
}

void SdlHost::send_pointer_to(ScreenPoint point) {
    mouse_move_to(2 * point.x, point.y);
}

// A captured pointer moves by mickeys.
void SdlHost::send_pointer_by(int dx, int dy) {
    mouse_move_by(dx, dy);
}

// The person's timing starts once a replayed script is done.
void SdlHost::record_progress() {
    if (!recorder_ || !player_ || script_recorded_done_ || !player_->finished()) return;
    recorder_->script_done(input_looks_);
    script_recorded_done_ = true;
}

void SdlHost::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
    const Rect picture = picture_rect();
    const int x = std::min(mouse_column() / 2, kScreenWidth - 1);
    const int y = std::min(mouse_row(), kScreenHeight - 1);
    const Rect spot = screen_to_window(picture, x, y, 1, 1);
    SDL_WarpMouseInWindow(window_, spot.x, spot.y);
    update_title();
}

void SdlHost::update_title() {
    const std::string title = captured_ ? options_.title + " - Ctrl+F10 releases the mouse" : options_.title;
    SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace pc::window
