// A command group's table of subcommands, each with its usage text, and the
// dispatch every group shares (--help for the group and for each entry).
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tools/tool_io.h"

namespace tools {

struct Subcommand {
    std::string_view name;
    std::string_view usage;  // first line "drevin GROUP NAME ARGS", then what it does
    int (*run)(const Arguments& args, std::ostream& out, std::ostream& err);
    std::set<std::string> valued;  // options taking a value
    std::set<std::string> flags;   // options standing alone
};

int dispatch(std::string_view group, std::span<const Subcommand> table, std::span<const std::string> words,
             std::ostream& out, std::ostream& err);

// The converters of sen and pal: the commands that read files and make new
// ones, which the page runs too. The command line's groups add the rest
// (tools/commands.h).
std::span<const Subcommand> sen_converter_commands();
std::span<const Subcommand> pal_converter_commands();

}  // namespace tools
