// DOS 8.3 names on a host directory: validity, the 11-character form that
// DOS matches wildcards in, and case-insensitive lookup in the current
// directory.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::machine {

// A name DOS accepts for a file: 1..8 characters, optionally a dot and 0..3
// more, none of them a space or a character DOS forbids. No wildcards, no
// path: '/', '\\' and ':' are refused.
bool is_valid_dos_name(std::string_view name);
// The same, but '*' and '?' are allowed.
bool is_valid_dos_pattern(std::string_view pattern);

// Name and extension, blank padded, upper case: "A.SEN" -> "A       SEN".
// In a pattern a '*' fills the rest of its field with '?'.
using Fcb = std::array<char, 11>;
Fcb to_fcb(std::string_view name_or_pattern);
// '?' matches any character, the pad included.
bool fcb_matches(const Fcb& pattern, const Fcb& name);

// Upper case "NAME.EXT" or "NAME".
std::string dos_upper(std::string_view name);

// The directory entry of the current directory that this DOS name means,
// compared without regard to case (an exact match wins); nothing when there
// is none. The name must be valid.
std::optional<std::string> resolve_dos_name(std::string_view name);

// Entries of the current directory in the directory's own order.
std::vector<std::string> directory_entries();

}  // namespace pc::machine
