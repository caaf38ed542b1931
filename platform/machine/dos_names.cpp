/*
 * Checks DOS names and relates them to host file names in two ways. For wildcards, to_fcb turns
 * pattern and name into fixed fields that fcb_matches compares position by position. For a single
 * file, resolve_dos_name searches directory_entries without regard to case. Neither to_fcb nor
 * resolve_dos_name checks validity, so that comes first.
 */
#include "platform/machine/dos_names.h"

#include <dirent.h>

#include <cctype>
#include <cstring>

namespace pc::machine {

namespace {

bool is_dos_name_char(unsigned char c, bool wildcards) {
    if (wildcards && (c == '*' || c == '?')) return true;
    // DOS takes the bytes above 127 in names (code-page letters); the name
    // entry lets code 128 through, so such a name must open, not fail.
    if (c <= ' ' || c == 127) return false;
    // The dot is listed because valid_83 has already split at the first one, so a second dot is
    // refused. A zero byte, which strchr would find as the terminator, was rejected above.
    return std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr;
}

bool valid_83(std::string_view name, bool wildcards) {
    const auto dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    // "NAME." has an empty extension and passes, while ".EXT" has an empty base and fails.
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

// The cast matters for bytes above 127: a negative value passed to toupper is undefined.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Positions not reached keep the caller's blanks, and characters beyond width are dropped.
void fill_field(std::string_view part, char* field, std::size_t width) {
    std::size_t i = 0;
    for (char c : part) {
        if (i == width) break;
        if (c == '*') {
            while (i < width) field[i++] = '?';
            break;
        }
        field[i++] = upper(c);
    }
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// "NAME." means the same file as "NAME" to DOS.
std::string_view without_trailing_dot(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return name;
}

}  // namespace

bool is_valid_dos_name(std::string_view name) { return valid_83(name, false); }
bool is_valid_dos_pattern(std::string_view pattern) { return valid_83(pattern, true); }

Fcb to_fcb(std::string_view name) {
    Fcb fcb;
    fcb.fill(' ');
    const auto dot = name.find('.');
    fill_field(name.substr(0, dot), fcb.data(), 8);
    if (dot != std::string_view::npos) fill_field(name.substr(dot + 1), fcb.data() + 8, 3);
    return fcb;
}

// Plain comparison is enough because to_fcb has put both sides in upper case.
bool fcb_matches(const Fcb& pattern, const Fcb& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

std::string dos_upper(std::string_view name) {
    std::string out;
    for (char c : without_trailing_dot(name)) out += upper(c);
    return out;
}

std::vector<std::string> directory_entries() {
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as one without entries.
    DIR* dir = ::opendir(".");
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::string> resolve_dos_name(std::string_view name) {
    name = without_trailing_dot(name);
    std::optional<std::string> found;
    for (const std::string& entry : directory_entries()) {
        // An exact match ends the search even after a case variant was found. Without one, the
        // first variant in directory order wins.
        if (entry == name) return entry;
        if (!found && same_ignoring_case(entry, name)) found = entry;
    }
    return found;
}

}  // namespace pc::machine
