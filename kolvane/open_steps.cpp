#include <algorithm>

#include "kolvane/kolvane.h"
#include "kolvane/listing.h"

namespace kolvane {

std::vector<std::string> open_list() {
    FileNameList list;
    const int16_t count = list_files_kolvane(kKolvaneListSize, list);
    return {list.begin() + 1, list.begin() + 1 + std::max<int16_t>(count, 0)};
}

// What a person does: a key past the title, a right click on Load (the
// menu's first row) and another to run it; then in the chooser's eight rows
// the down arrow until the file shows, a click on its row, and ok.
std::string open_steps(int place) {
    constexpr int kRows = 8;
    std::string steps = "key a\nclick right 300 15\nclick right\n";
    for (int scroll = kRows; scroll < place; ++scroll) steps += "click left 188 56\n";
    const int row = std::min(place, kRows);
    return steps + "click left 150 " + std::to_string(40 + 9 * (row - 1)) + "\nclick left 188 20\n";
}

}  // namespace kolvane
