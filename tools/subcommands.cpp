/*
 * Runs one command of a group: the first word picks the entry in the table, its remaining words
 * are parsed by that entry's own lists of options, and its run function supplies the exit code. A
 * missing or unknown command and bad arguments end in kExitTrouble with a message on `err`; help
 * goes to `out`.
 */
#include "tools/subcommands.h"

#include "tools/json.h"

namespace tools {

namespace {

void group_help(std::string_view group, std::span<const Subcommand> table, std::ostream& out) {
    out << "usage: drevin " << group << " COMMAND ...\n\ncommands:\n";
    // Lists only the first line of each usage text; one without a line break is printed whole.
    for (const Subcommand& sub : table) out << "  " << sub.usage.substr(0, sub.usage.find('\n')) << "\n";
    out << "\ndrevin " << group << " COMMAND --help tells more about one command.\n";
}

}  // namespace

int dispatch(std::string_view group, std::span<const Subcommand> table, std::span<const std::string> words,
             std::ostream& out, std::ostream& err) {
    if (words.empty())
        return fail(err, std::string(group) + " needs a command (see drevin " + std::string(group) + " --help)",
                    kExitTrouble);
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        group_help(group, table, out);
        return kExitOk;
    }
    for (const Subcommand& sub : table) {
        if (sub.name != words[0]) continue;
        Arguments args = parse_arguments(words.subspan(1), sub.valued, sub.flags);
        // Tested before the parse error, so --help can still answer when other arguments are
        // wrong.
        if (args.has("--help")) {
            out << "usage: " << sub.usage << "\n";
            return kExitOk;
        }
        if (!args.error.empty())
            return fail(err, std::string(group) + " " + terminal_text(words[0]) + ": " + args.error, kExitTrouble);
        return sub.run(args, out, err);
    }
    return fail(err,
                "unknown command \"" + std::string(group) + " " + terminal_text(words[0]) + "\" (see drevin " +
                    std::string(group) + " --help)",
                kExitTrouble);
}

}  // namespace tools
