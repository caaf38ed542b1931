// drevin's side of the safety net: the backups the editors keep of the
// files they replace or delete (listed, and put back), and the journal of
// window sessions (listed).
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tools {

// "drevin backups [FILE]", "drevin restore FILE [--version N]",
// "drevin sessions": their words after the command's name.
int run_backups(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int run_restore(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int run_sessions(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace tools
