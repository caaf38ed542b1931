// What the window does for the person beyond the PC: the help card over the
// picture, screenshots into the game folder, and a last text screen kept
// until it has been read.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/present/window_extras.h"
#include "platform/runner/snapshot.h"
#include "platform/sdl/window_host_private.h"
#include "platform/sdl/window_keys.h"
#include "platform/sdl/x11_errors.h"

namespace pc::sdl {

namespace {

// A name no file has yet, taken at once (the file is created empty), so
// nothing already there is ever replaced.
std::optional<std::string> claim_shot_name(std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        std::string name = present::shot_file_name(local, attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) break;
    }
    error = std::strerror(errno);
    return std::nullopt;
}

}  // namespace

// The screen as `shot` writes it, into the current folder (the game's).
void SdlHost::take_screenshot() {
    std::string error;
    const std::optional<std::string> name = claim_shot_name(error);
    if (name && runner::write_png_shot(*name)) {
        std::fprintf(stderr, "%s: screenshot %s\n", program_name().c_str(), name->c_str());
        show_title_note("screenshot " + *name);
        return;
    }
    if (name) {
        error = "the picture could not be written";
        ::unlink(name->c_str());
    }
    std::fprintf(stderr, "%s: no screenshot: %s\n", program_name().c_str(), error.c_str());
    show_title_note("no screenshot: " + error);
}

void SdlHost::toggle_help() {
    help_shown_ = !help_shown_;
    window_dirty_ = true;
    if (!help_shown_ || help_texture_) return;
    const present::CardImage card = present::render_card(present::help_card_lines(options_.help_card));
    help_texture_.reset(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, card.w, card.h));
    if (!help_texture_) return;
    SDL_UpdateTexture(help_texture_.get(), nullptr, card.pixels.data(),
                      card.w * static_cast<int>(sizeof(present::Argb)));
    help_w_ = card.w;
    help_h_ = card.h;
}

// The card in the middle of the picture, at the picture's zoom.
void SdlHost::draw_help(const present::Rect& picture) {
    if (!help_texture_) return;
    const int x = (kScreenWidth - help_w_) / 2, y = (kScreenHeight - help_h_) / 2;
    const present::Rect where = present::screen_to_window(picture, x, y, help_w_, help_h_);
    const SDL_Rect target{where.x, where.y, where.w, where.h};
    SDL_RenderCopy(renderer_.get(), help_texture_.get(), nullptr, &target);
}

// A text screen with something on it that the program printed after it
// last took a key, and the window was not closed: the person has not had
// the chance to read it.
bool SdlHost::ends_on_text_to_read() const {
    if (quit_requested_ || current_mode() == VideoMode::Vga320x200) return false;
    if (keys_taken() != keys_seen_ || display_version() == display_version_at_key_) return false;
    const TextCell* cells = text_cells();
    const int count = text_columns() * text_rows();
    for (int i = 0; i < count; ++i) {
        if (cells[i].ch != ' ' && cells[i].ch != 0) return true;
    }
    return false;
}

// Until a key, the window's close or the display going away; the screen is
// drawn again whenever the desktop asks.
void SdlHost::hold_final_text_screen() {
    help_shown_ = false;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);  // keys meant for the program that ended
    const std::string title = options_.title + " - press a key to close";
    SDL_SetWindowTitle(window_.get(), title.c_str());
    window_dirty_ = true;
    present();
    while (!display_went_away()) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 500)) continue;
        take_real_size(event);
        switch (event.type) {
            case SDL_QUIT: return;
            case SDL_KEYDOWN:
                if (!event.key.repeat && !is_modifier_key(event.key.keysym.scancode)) return;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
                window_dirty_ = true;
                break;
            default: break;
        }
        if (window_dirty_) present();
    }
}

}  // namespace pc::sdl
