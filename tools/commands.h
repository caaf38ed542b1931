// The drevin command groups as functions of their words (what follows
// "sen", "pal" or "fnt" on the command line) and the streams they report to,
// so that the tests can run them as the command line does.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tools {

int run_sen(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int run_pal(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int run_fnt(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace tools
