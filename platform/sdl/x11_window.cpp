/*
 * Finds a window's real size under X11, either by querying the server or from a ConfigureNotify
 * that SDL passed on. Both ways use one helper to get the native handles, and give nothing when
 * the window is not an X11 one. Built without X11, they give nothing at all.
 */
#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>

#ifdef DREVIN_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace pc::sdl {

#ifdef DREVIN_HAVE_X11
namespace {
bool x11_window_of(SDL_Window* window, SDL_SysWMinfo& wm) {
    // SDL needs the caller's version filled in before the query.
    SDL_VERSION(&wm.version);
    return window && SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11;
}
}  // namespace

std::optional<present::Size> x11_window_size(SDL_Window* window) {
    SDL_SysWMinfo wm;
    if (!x11_window_of(window, wm)) return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(wm.info.x11.display, wm.info.x11.window, &attributes)) return std::nullopt;
    return present::Size{attributes.width, attributes.height};
}

std::optional<present::Size> x11_configured_size(const SDL_SysWMmsg& message, SDL_Window* window) {
    if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& event = message.msg.x11.event;
    if (event.type != ConfigureNotify) return std::nullopt;
    SDL_SysWMinfo wm;
    // The event may belong to another window, whose size must not be taken for this one's.
    if (!x11_window_of(window, wm) || event.xconfigure.window != wm.info.x11.window) return std::nullopt;
    return present::Size{event.xconfigure.width, event.xconfigure.height};
}
#else
std::optional<present::Size> x11_window_size(SDL_Window*) { return std::nullopt; }
std::optional<present::Size> x11_configured_size(const SDL_SysWMmsg&, SDL_Window*) { return std::nullopt; }
#endif

}  // namespace pc::sdl
