#include "tavorin/listing.h"
#include "tavorin/tavorin.h"

namespace tavorin {

std::vector<std::string> open_list() {
    TavorinSlots slots = fresh_tavorin_slots();
    const int16_t count = list_files_tavorin("*.sen", slots);
    std::vector<std::string> names;
    for (int16_t k = 1; k <= count; ++k) names.push_back(slots[k].substr(0, slots[k].find_last_not_of(' ') + 1));
    return names;
}

// What a person types: a key past the title, Esc for the menu, Enter on
// Open (where the bar starts), Down to the file's place in the chooser's
// list, Enter.
std::string open_steps(int place) {
    std::string steps = "key a\nkey Esc\nkey Enter\n";
    for (int down = 1; down < place; ++down) steps += "key Down\n";
    return steps + "key Enter\n";
}

}  // namespace tavorin
