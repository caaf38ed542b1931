// The command line's sen and pal groups: the converters the page runs too,
// then the commands that change files in place, keeping their backups, and
// the contact sheet, which draws with our font.
#include <vector>

#include "tools/commands.h"
#include "tools/in_place.h"
#include "tools/sen_gallery.h"
#include "tools/subcommands.h"

namespace tools {

namespace {

std::vector<Subcommand> joined(std::initializer_list<std::span<const Subcommand>> tables) {
    std::vector<Subcommand> all;
    for (std::span<const Subcommand> table : tables) all.insert(all.end(), table.begin(), table.end());
    return all;
}

}  // namespace

int run_sen(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    static const std::vector<Subcommand> table =
        joined({sen_converter_commands(), sen_gallery_commands(), sen_in_place_commands()});
    return dispatch("sen", table, words, out, err);
}

int run_pal(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    static const std::vector<Subcommand> table = joined({pal_converter_commands(), pal_in_place_commands()});
    return dispatch("pal", table, words, out, err);
}

}  // namespace tools
