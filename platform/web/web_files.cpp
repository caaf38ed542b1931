// What the page asks of the program's module besides running it: our own
// support files (the same bytes `drevin init` writes), the DOS name rule and
// the pointer's picture.
#include <emscripten.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dos_name.h"
#include "platform/present/window_extras.h"
#include "platform/present/window_frame.h"
#include "platform/web/web_host.h"
#include "support/support_files.h"

// Writes whichever support file is missing in dir; 0 when all are there.
extern "C" EMSCRIPTEN_KEEPALIVE int web_support_files(const char* dir) {
    pc::web::give_usual_umask();
    std::ostringstream report;
    const int status = support::install_support_files(dir, report);
    if (status != 0) std::fputs(report.str().c_str(), stderr);
    return status;
}

// 1 when DOS takes this as a file name (8.3, no path, no wildcard).
extern "C" EMSCRIPTEN_KEEPALIVE int web_valid_dos_name(const char* name) { return formats::is_dos_name(name) ? 1 : 0; }

// The window's pointer arrow, ARGB, kPointerWidth x kPointerHeight.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* web_pointer_image() { return pc::present::pointer_image().data(); }

// The page's keys, after the program's own on its help card.
constexpr std::string_view kPageCardLines[] = {
    "The page",
    "Ctrl+F10    catch or free the mouse",
    "Ctrl+F1     this card",
    "Esc, Tab    leave the picture for the",
    "            page's buttons",
    "",
    "Any key closes this card",
};

// The help card as the window draws it, with the page's keys: width,
// height, then ARGB pixels row by row. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* web_help_card() {
    static std::vector<int32_t> image;
    const pc::present::CardImage card =
        pc::present::render_card(pc::present::help_card_lines(pc::web::page_program().help_card, kPageCardLines));
    image.assign({card.w, card.h});
    for (const pc::present::Argb pixel : card.pixels) image.push_back(static_cast<int32_t>(pixel));
    return image.data();
}
