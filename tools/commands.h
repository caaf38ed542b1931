// The drevin command groups as functions of their words (what follows
// "sen", "pal", "fnt" or "link" on the command line) and the streams they
// report to, so that the tests can run them as the command line does. The
// page runs the converters among them alone (tools/subcommands.h).
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tools {

int run_sen(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int run_pal(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int run_fnt(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int run_link(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace tools
