// The size the window really has on an X screen. Without a window manager
// a request for full screen changes nothing on the screen, yet SDL then
// takes the window to be as large as the desktop (and keeps that size when
// the request is taken back): a picture laid out for SDL's size would be
// cropped. X itself knows: the window's geometry, and every change of it
// as a ConfigureNotify. Elsewhere (no X) these know nothing.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/present/window_layout.h"

namespace pc::sdl {

// Asks the X server (one round trip).
std::optional<present::Size> x11_window_size(SDL_Window* window);

// The window's new size when the X event behind an SDL_SYSWMEVENT says
// its size may have changed; nothing for any other event. SDL passes X's
// events on only once they are enabled (SDL_EventState(SDL_SYSWMEVENT,
// SDL_ENABLE)).
std::optional<present::Size> x11_configured_size(const SDL_SysWMmsg& message, SDL_Window* window);

}  // namespace pc::sdl
