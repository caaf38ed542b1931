// The page's game folder: the program's folder in Emscripten's memory,
// changed through the runner's folder, whose every change ends only when
// the page's store (the browser's database, or the real folder the person
// opened) has answered. A change the store refuses is undone in memory and
// is "Disk full" at that save, as natively, the old bytes kept.
#pragma once

#include <memory>

#include "platform/pc/game_folder.h"

namespace pc::web {

std::shared_ptr<GameFolder> make_stored_folder(std::shared_ptr<GameFolder> memory);

}  // namespace pc::web
