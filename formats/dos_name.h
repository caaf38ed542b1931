// Which names DOS takes for a file: the one rule the emulated PC, the page
// and the session record all follow.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// A name DOS accepts for a file: 1..8 characters, optionally a dot and 0..3
// more, none of them a space, a control character or a character DOS
// forbids. No wildcards, no path: '/', '\\' and ':' are refused, and so are
// "." and "..".
bool is_dos_name(std::string_view name);
// The same, but '*' and '?' are allowed.
bool is_dos_pattern(std::string_view pattern);

// A name as DOS compares it: ASCII letters upper-cased and a trailing dot
// dropped; bytes above 127 as they are. Two names with one key are one
// file to DOS (the page keeps one record a key).
std::string dos_key(std::string_view name);

}  // namespace formats
