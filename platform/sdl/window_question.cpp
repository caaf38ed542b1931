// Closing the window while the program runs: the window asks first, in
// itself, over the picture ("Quit Tavorin? Unsaved work is lost."), with
// Quit and Go back by key and by mouse. No second process and no toolkit
// dialog: a signal ends the program as at any other moment, and nothing is
// left on the screen when the program goes.
#include <utility>

#include "platform/sdl/window_host_private.h"
#include "platform/sdl/window_keys.h"
#include "platform/sdl/x11_errors.h"

namespace pc::sdl {

// During the fatal error report nothing is left to lose; a close while the
// question is up, or after it could not be shown, quits.
void SdlHost::close_requested() {
    if (quit_requested_) return;
    if (asking_to_quit_ || close_again_quits_ || in_fatal_report()) {
        quit_requested_ = true;
        return;
    }
    release_held_keys();  // their releases go to the question
    if (buttons_ != 0) send_buttons(buttons_ = 0);
    help_shown_ = false;
    // The program's time stands still while the person answers.
    const auto asked = std::chrono::steady_clock::now();
    quit_requested_ = person_confirms_quit();
    time_stood_still_ += std::chrono::steady_clock::now() - asked;
    window_dirty_ = true;
}

bool SdlHost::person_confirms_quit() {
    const std::string question = "Quit " + options_.title + "? Unsaved work is lost.";
    if (options_.confirm_quit) return options_.confirm_quit(question);
    return ask_in_window(question);
}

// Until an answer, a second close, or a signal; the picture is drawn again
// whenever the desktop asks. Keys and clicks meanwhile go to the question
// alone.
bool SdlHost::ask_in_window(const std::string& question) {
    question_ = present::quit_question_card(question);
    const present::CardImage& card = question_.image;
    question_texture_.reset(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, card.w, card.h));
    if (!question_texture_) {
        // Nothing to draw with: the title asks, and a second close quits.
        close_again_quits_ = true;
        update_title();
        return false;
    }
    SDL_UpdateTexture(question_texture_.get(), nullptr, card.pixels.data(),
                      card.w * static_cast<int>(sizeof(present::Argb)));
    const bool was_captured = captured_;
    if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
    const int cursor_was = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);  // the person points at an answer with the desktop's own
    asking_to_quit_ = true;
    window_dirty_ = true;
    present();
    std::optional<bool> answer;
    while (!answer) {
        if (display_went_away()) {
            answer = true;  // as a closed window ends it
            break;
        }
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 500)) continue;
        take_real_size(event);
        answer = answer_to(event);
        if (window_dirty_) present();
    }
    asking_to_quit_ = false;
    question_texture_.reset();
    SDL_ShowCursor(cursor_was);
    if (was_captured && !*answer) SDL_SetRelativeMouseMode(SDL_TRUE);
    return *answer;
}

// True: quit; false: go back; nothing: no answer yet.
std::optional<bool> SdlHost::answer_to(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: return true;  // a signal
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
            window_dirty_ = true;
            return std::nullopt;
        case SDL_KEYDOWN: {
            if (event.key.repeat) return std::nullopt;
            const SDL_Keycode key = event.key.keysym.sym;
            const bool answered = key == SDLK_q || key == SDLK_ESCAPE || key == SDLK_g;
            if (answered) pending_ = PendingText{event.key.keysym.scancode, 0, true, false};  // its text goes nowhere
            if (key == SDLK_q) return true;
            if (key == SDLK_ESCAPE || key == SDLK_g) return false;
            return std::nullopt;
        }
        case SDL_MOUSEBUTTONDOWN: {
            int w = 0, h = 0;
            SDL_GetWindowSize(window_.get(), &w, &h);
            const present::Size output = output_size();
            const int ox = w > 0 ? static_cast<int>(static_cast<long long>(event.button.x) * output.w / w) : 0;
            const int oy = h > 0 ? static_cast<int>(static_cast<long long>(event.button.y) * output.h / h) : 0;
            const present::ScreenPoint at = present::window_to_screen(picture_rect(), ox, oy);
            const int cx = at.x - (kScreenWidth - question_.image.w) / 2;
            const int cy = at.y - (kScreenHeight - question_.image.h) / 2;
            if (question_.quit.contains(cx, cy)) return true;
            if (question_.go_back.contains(cx, cy)) return false;
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

// The card in the middle of the picture, at the picture's zoom.
void SdlHost::draw_question(const present::Rect& picture) {
    if (!question_texture_) return;
    const int w = question_.image.w, h = question_.image.h;
    const present::Rect where =
        present::screen_to_window(picture, (kScreenWidth - w) / 2, (kScreenHeight - h) / 2, w, h);
    const SDL_Rect target{where.x, where.y, where.w, where.h};
    SDL_RenderCopy(renderer_.get(), question_texture_.get(), nullptr, &target);
}

}  // namespace pc::sdl
