// Texts kept on one line of a journal: the session journal's comment lines
// and the folder record among them.
#pragma once

#include <string>

namespace state {

// A text for one comment line: control characters and backslashes escaped
// (\n, \t, \\, \xHH), so nothing in it can start a line of its own.
std::string escape_for_line(const std::string& text);
std::string unescape_line(const std::string& text);

}  // namespace state
