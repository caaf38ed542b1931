// drevin: the companion command line of the two editors. Each command is a
// row of the table below; add one by writing its function and its row.
#include <cstring>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/support_files.h"
#include "tools/backup_commands.h"
#include "tools/commands.h"
#include "tools/put_command.h"

namespace {

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    int (*run)(std::span<char*> args);  // the words after the command's name
};

int run_help(std::span<char*> args);

int usage_error(std::string_view message) {
    std::cerr << "drevin: " << message << " (see drevin --help)\n";
    return 2;
}

int run_init(std::span<char*> args) {
    if (args.size() == 1 && std::string_view(args[0]) == "--help") {
        std::cout << "usage: drevin init [DIR]\n"
                     "  Creates DIR (default: the current folder) and writes there whichever of the\n"
                     "  editors' support files is missing: DREVIN.FNT, DREVIN.PAL, pellicor.com.\n"
                     "  A file already there, in any case, is never replaced; it says what it wrote\n"
                     "  and what it left alone. Temporary files that an interrupted save of the\n"
                     "  editors or of drevin left there are removed.\n";
        return 0;
    }
    if (args.size() > 1) return usage_error("init takes at most one folder");
    if (!args.empty() && args[0][0] == '-' && args[0][1] != '\0')
        return usage_error("init takes no option " + std::string(args[0]));
    std::string dir = args.empty() ? "." : args[0];
    return support::install_support_files(dir, std::cout, std::cerr);
}

// The groups take their words as strings and report to the standard streams.
template <int (*group)(std::span<const std::string>, std::ostream&, std::ostream&)>
int run_group(std::span<char*> args) {
    std::vector<std::string> words(args.begin(), args.end());
    return group(words, std::cout, std::cerr);
}

constexpr Command kCommands[] = {
    {"init", "init [DIR]",
     "create DIR (default: the current folder) and write there whichever of the\n"
     "      editors' support files is missing: DREVIN.FNT, DREVIN.PAL, pellicor.com.\n"
     "      Nothing already there is replaced.",
     run_init},
    {"sen", "sen show|to-text|from-text|render|check|diff|gallery|set ...",
     "inspect, check, compare, convert, render and set the options of scenario (.sen)\n"
     "      files",
     run_group<tools::run_sen>},
    {"pal", "pal show|check|export|import|diff|set|ramp ...",
     "inspect, check, convert, compare and change palette (.pal) files", run_group<tools::run_pal>},
    {"fnt", "fnt render|to-text|from-text ...", "the font file as a picture and as text art",
     run_group<tools::run_fnt>},
    {"link", "link FILE | link open URL", "the web page's share link of a game file, and a link's file written out",
     run_group<tools::run_link>},
    {"backups", "backups [FILE]", "list the backups the editors kept of what they replaced or deleted",
     run_group<tools::run_backups>},
    {"restore", "restore FILE [--version N]", "put a backup back over FILE (what it holds now is kept first)",
     run_group<tools::run_restore>},
    {"sessions", "sessions [resume [ID|N] | drop ID|N...]",
     "list the journals of the window sessions; resume gets a session's lost work\n"
     "      back (default: the newest cut off): its folder as it began, replayed to\n"
     "      before its last step; drop removes journals",
     run_group<tools::run_sessions>},
    {"put", "put RESUMED_FOLDER|FILE... [--into GAME_FOLDER]",
     "put what a resume gave back into the game folder as a save does: the old\n"
     "      bytes into the backups first, then the new file whole",
     run_group<tools::run_put>},
    {"help", "help", "show this help", run_help},
};

int run_help(std::span<char*>) {
    std::cout << "usage: drevin COMMAND [ARGS]\n\ncommands:\n";
    for (const Command& command : kCommands)
        std::cout << "  " << command.usage << "\n      " << command.summary << "\n";
    std::cout << "\n  --help     show this help; drevin GROUP --help and drevin GROUP COMMAND --help\n"
                 "             tell more\n"
                 "  --version  print the version\n"
                 "\nNothing is written over an existing file without --force. Where a file is read\n"
                 "or written, \"-\" is the standard input or output. The show and check commands\n"
                 "take --json; there the game's texts, which are the PC's bytes, keep a byte above\n"
                 "127 as the character it is in code page 437, the PC's own.\n"
                 "\nExit status: 0 done, 1 a bad file (cannot be read or written, of another kind,\n"
                 "or a check found something), 2 bad usage. Messages go to the standard error.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::span<char*> words(argv + 1, argc > 0 ? argc - 1 : 0);
    if (words.empty()) return usage_error("no command given");
    std::string_view name = words[0];
    if (name == "--help" || name == "-h") return run_help({});
    if (name == "--version") {
        std::cout << "drevin " << DREVIN_VERSION << "\n";
        return 0;
    }
    for (const Command& command : kCommands)
        if (command.name == name) return command.run(words.subspan(1));
    return usage_error("unknown command \"" + std::string(name) + "\"");
}
