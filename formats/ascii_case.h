// Names compared without the case of their ASCII letters: how DOS matches a
// file's name, how a script names a key, how the page knows a file's kind.
// Bytes above 127 are compared as they are, whatever the locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace formats {

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Equal but for the case of ASCII letters.
constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

constexpr bool ends_with_ignoring_case(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && same_ignoring_case(name.substr(name.size() - end.size()), end);
}

}  // namespace formats
