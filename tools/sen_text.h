// The plain text form of a scenario file: every byte of it in lines a person
// can read and a version-control diff can show, and back to the same bytes.
//
//   drevin scenario text 1  (lines starting with # or ; are comments)
//   description "New Senerio                   "
//   level 0 / block-type 0 / reserved 0 / sound 0
//   palette "drevin.pal          "
//   pit            then 27 lines of 15 cell characters (see cell_char)
//   cell R C V     a value the pit lines show as '*'
//   filler HEX     the 29 filler bytes, when not all 0
//   score N "..."  score rows 1..5, 39 bytes each
//   tail HEX       bytes past 1092, 32 a line
//   size N         only for a file shorter than 1092 bytes
//
// Texts are in double quotes with \" \\ and \xHH for bytes outside 32..126.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tool_io.h"

namespace tools {

// One character per cell: '.' 0, '|' 1 (wall mark), '#' 3 (block), digits
// 2 and 4..9, 'a'..'z' 10..35, 'A'..'Z' 36..61, '*' anything else.
char cell_char(int16_t value);
std::optional<int16_t> cell_value(char ch);  // nothing for '*' and unknown characters

// A byte text in double quotes with escapes, and back (nothing when malformed).
// A byte outside printable ASCII is `escape` and two hex digits.
std::string quoted(std::string_view bytes, std::string_view escape = "\\x");
std::optional<std::string> unquoted(std::string_view text);

std::string scenario_to_text(const Bytes& file);
// The file's bytes, or nothing with `error` set to "line N: ...". Lines
// starting with '#' or ';' and blank lines are skipped, and so are the spaces
// and tabs that end a line. Values the editor never makes but the game may
// rely on are kept, each with a "line N: warning: ..." in `warnings`.
std::optional<Bytes> scenario_from_text(const std::string& text, std::string& error,
                                        std::vector<std::string>* warnings = nullptr);

}  // namespace tools
