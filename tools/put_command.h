// "drevin put": what a resume gave back goes into the game folder as an
// editor's save would put it there, through the same safety net
// (platform/safety_net/): the old bytes of each file it replaces into the
// backups first, then the new file written whole, atomically. A plain copy
// would keep no old version, and a later resume of that folder would miss
// the bytes it needs.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tools {

// The words after "put".
int run_put(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace tools
