// "drevin sessions resume N": a session's lost work back in one command. The
// game folder is built again, in a new folder, as it was when the session
// began (from the backups, and from the files still unchanged), and the
// program replays the session there up to before its last step, then is the
// person's again.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tools {

// The words after "resume".
int run_resume(std::span<const std::string> words, std::ostream& out, std::ostream& err);
// The words after "drop": the sessions whose journals go.
int run_drop(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace tools
