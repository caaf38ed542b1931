#include "formats/dos_name.h"

#include <cstring>

#include "formats/ascii_case.h"

namespace formats {

namespace {

bool is_dos_name_char(unsigned char c, bool wildcards) {
    if (wildcards && (c == '*' || c == '?')) return true;
    // DOS takes the bytes above 127 in names (code-page letters); the name
    // entry lets code 128 through, so such a name must open, not fail.
    if (c <= ' ' || c == 127) return false;
    return std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr;
}

bool valid_83(std::string_view name, bool wildcards) {
    const auto dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (unsigned char c : base) {
        if (!is_dos_name_char(c, wildcards)) return false;
    }
    for (unsigned char c : ext) {
        if (!is_dos_name_char(c, wildcards)) return false;
    }
    return true;
}

}  // namespace

bool is_dos_name(std::string_view name) { return valid_83(name, false); }
bool is_dos_pattern(std::string_view pattern) { return valid_83(pattern, true); }

std::string dos_key(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    std::string key;
    for (char c : name) key += ascii_upper(c);
    return key;
}

}  // namespace formats
