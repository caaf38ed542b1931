// drevin: the companion command line of the two editors. Each command is a
// row of the table below; add one by writing its function and its row.
#include <cstring>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_lines.h"
#include "support/support_files.h"
#include "tools/backup_commands.h"
#include "tools/commands.h"
#include "tools/json.h"
#include "tools/put_command.h"
#include "tools/tool_io.h"

namespace {

// One row of the command table. find_command matches the name exactly, while print_help prints
// usage and summary as they stand, so the further lines of a summary carry their own six spaces of
// indent.
struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    int (*run)(std::span<char*> args);  // the words after the command's name
};

// Declared ahead of the table because its last row points to run_help, which itself searches the
// table.
int run_help(std::span<char*> args);

// Prints the message and gives back exit status 2 for the caller to return; it does not end the
// program.
int usage_error(std::string_view message) {
    std::cerr << "drevin: " << message << " (see drevin --help)\n";
    return 2;
}

// Each line of `text` on `to`, its names quoted as every name drevin prints.
void quoted_lines(const std::string& text, std::ostream& to) {
    for (std::string_view line : formats::split_lines(text)) to << tools::terminal_text(line) << "\n";
}

// Reads all the words before anything is installed, so a bad option or a second folder leaves the
// disk untouched. Words are taken in order: --help wins over whatever follows it, but an unknown
// option ahead of it is reported first.
int run_init(std::span<char*> args) {
    bool quiet = false;
    std::vector<std::string> folders;
    for (std::string_view word : args) {
        if (word == "--help" || word == "-h") {
            std::cout << "usage: drevin init [DIR] [--quiet]\n"
                         "  Creates DIR (default: the current folder) and writes there whichever of the\n"
                         "  editors' support files is missing: DREVIN.FNT, DREVIN.PAL, pellicor.com.\n"
                         "  A file already there, in any case, is never replaced; it says on the\n"
                         "  standard error what it wrote and what it left alone (--quiet: only what went\n"
                         "  wrong). Temporary files that an interrupted save of the editors or of drevin\n"
                         "  left there are removed.\n";
            return 0;
        }
        if (word == "--quiet") {
            // A lone "-" is one character long, so it fails the size test and counts as a folder
            // name, not as an option.
            quiet = true;
        } else if (word.size() > 1 && word[0] == '-') {
            return usage_error("init takes no option " + tools::terminal_text(word));
        } else {
            folders.emplace_back(word);
        }
    }
    if (folders.size() > 1) return usage_error("init takes at most one folder");
    // Both streams are caught in memory first, so that the report can be dropped under --quiet and
    // the names in both can be quoted line by line before they reach the terminal.
    std::ostringstream report, errors;
    const int code = support::install_support_files(folders.empty() ? "." : folders[0], report, errors);
    if (!quiet) quoted_lines(report.str(), std::cerr);
    // Printed whatever --quiet says: that option silences the report, not the errors.
    quoted_lines(errors.str(), std::cerr);
    return code;
}

// The groups take their words as strings and report to the standard streams.
template <int (*group)(std::span<const std::string>, std::ostream&, std::ostream&)>
int run_group(std::span<char*> args) {
    // The group is a template argument, so each one gets its own plain function of the type
    // Command::run holds. The strings are copies that live until the group returns.
    std::vector<std::string> words(args.begin(), args.end());
    return group(words, std::cout, std::cerr);
}

// The order here is the order of the help text. Names must differ, since the search stops at the
// first match and a second row of the same name could not be reached.
constexpr Command kCommands[] = {
    {"init", "init [DIR] [--quiet]",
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
    {"help", "help [COMMAND]", "show this help, or a command's (as drevin COMMAND --help)", run_help},
};

void print_help() {
    std::cout << "usage: drevin COMMAND [ARGS]\n\ncommands:\n";
    // Walks the same table that the dispatch uses, so a new row shows up in the help without a
    // change here.
    for (const Command& command : kCommands)
        std::cout << "  " << command.usage << "\n      " << command.summary << "\n";
    std::cout << "\n  --help, -h  show this help; drevin GROUP --help and drevin GROUP COMMAND --help\n"
                 "              tell more\n"
                 "  --version   print the version\n"
                 "\nNothing is written over an existing file without --force. Where a file is read\n"
                 "or written, \"-\" is the standard input or output. The show and check commands\n"
                 "take --json; there the game's texts, which are the PC's bytes, keep a byte above\n"
                 "127 as the character it is in code page 437, the PC's own. The commands that\n"
                 "write files name each on the standard error; --quiet leaves that out.\n"
                 "\nExit status: 0 done, 1 a bad file (cannot be read or written, of another kind,\n"
                 "or a check found something, or the standard output cannot be written), 2 bad\n"
                 "usage. Messages go to the standard error, the reports to the standard output.\n";
}

// The pointer leads into the constant table and stays good for the whole run; null means no row
// has that name.
const Command* find_command(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

// drevin help COMMAND... is drevin COMMAND... --help.
int run_help(std::span<char*> args) {
    // A bare "drevin help", and "drevin help --help", give the general help, as does "drevin
    // --help", which comes here with no words.
    if (args.empty() || std::string_view(args[0]) == "--help" || std::string_view(args[0]) == "-h") {
        print_help();
        return 0;
    }
    const Command* command = find_command(args[0]);
    // "help help" gets the same answer as an unknown name, so the call below cannot come back into
    // this function.
    if (!command || command->run == run_help)
        return usage_error("no command \"" + tools::terminal_text(args[0]) + "\" to help with");
    // For "drevin help sen render" args holds "sen" and "render"; the command found is sen, and it
    // is run with "render" and "--help", just as "drevin sen render --help" would run it.
    std::vector<std::string> words(args.begin() + 1, args.end());
    words.emplace_back("--help");
    std::vector<char*> pointers;
    // The pointers are taken only after the last word is added: a growing vector may move its
    // strings and leave earlier pointers dangling. They serve the call below, while words is still
    // alive.
    for (std::string& word : words) pointers.push_back(word.data());
    return command->run(pointers);
}

// Picks the action from the first word alone. --help and --version count only in that place; later
// words belong to the command, which gets them without its own name.
int run(std::span<char*> words) {
    if (words.empty()) return usage_error("no command given");
    std::string_view name = words[0];
    if (name == "--help" || name == "-h") return run_help({});
    if (name == "--version") {
        std::cout << "drevin " << DREVIN_VERSION << "\n";
        return 0;
    }
    if (const Command* command = find_command(name)) return command->run(words.subspan(1));
    return usage_error("unknown command \"" + tools::terminal_text(name) + "\"");
}

}  // namespace

// The program's own name is skipped. The test on argc keeps a count of 0 from becoming -1, which
// as an unsigned span length would be enormous. The command's exit status passes through
// finish_standard_output, whose result is what the process returns.
int main(int argc, char** argv) {
    return tools::finish_standard_output(run(std::span<char*>(argv + 1, argc > 0 ? argc - 1 : 0)));
}
