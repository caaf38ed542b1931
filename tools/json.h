// JSON strings for the --json output of the show and check commands.
//
// The game's texts (descriptions, palette names, score rows) are bytes as
// the PC shows them: a byte above 127 becomes the character it is in code
// page 437, the PC's own (0x82 "é", 0xB0 "░", 0xE1 "ß"), written as a \u
// escape; control bytes are \u escapes of themselves. File names, folders
// and the state folder's texts are the host's: valid UTF-8 passes as it is
// (but for control characters, escaped), and a byte that is no part of
// valid UTF-8 is taken as code page 437, as the game's texts are, so the
// output is always valid UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tools {

// `bytes` in double quotes: `"` and `\` escaped, printable ASCII as it is,
// and every other byte as `escape` writes it. The text form and the JSON
// form differ only there.
std::string quoted_with(std::string_view bytes, const std::function<void(std::string&, unsigned char)>& escape);

// The bytes of a game text as a JSON string, in double quotes.
std::string json_game_text(std::string_view bytes);
// A file name (or any host text) as a JSON string, in double quotes.
std::string json_name(std::string_view name);

// A host text for a terminal: control characters (C0 and DEL as \xHH, C1
// as \u00HH) and bytes that are no part of valid UTF-8 as \xHH, a
// backslash as \\; the rest,
// valid UTF-8, as it is. Nothing in it can move the cursor or end a line.
std::string terminal_text(std::string_view text);

}  // namespace tools
