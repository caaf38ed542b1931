/*
 * Works out which entry of the current directory a DOS name stands for. Names are matched without
 * regard to case, each matching entry is classified with lstat and stat, and a fixed preference
 * picks one, so the answer does not depend on directory order. Wildcards take a separate path:
 * pattern and name are both turned into 11-character fields and compared position by position.
 * Nothing is cached here, so each lookup reads the directory again and sees it as it is then.
 */
#include "platform/pc/dos_names.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "formats/ascii_case.h"
#include "formats/dos_name.h"
#include "formats/folder_files.h"
#include "platform/pc/pc.h"

namespace pc {

namespace {

void fill_field(std::string_view part, char* field, std::size_t width) {
    std::size_t i = 0;
    for (char c : part) {
        if (i == width) break;
        if (c == '*') {
            while (i < width) field[i++] = '?';
            break;
        }
        field[i++] = formats::ascii_upper(c);
    }
}

// "NAME." means the same file as "NAME" to DOS.
std::string_view without_trailing_dot(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return name;
}

}  // namespace

Fcb to_fcb(std::string_view name) {
    Fcb fcb;
    fcb.fill(' ');
    // Splits at the first dot; with no dot, substr up to npos takes the whole name and the
    // extension stays blank.
    const auto dot = name.find('.');
    fill_field(name.substr(0, dot), fcb.data(), 8);
    if (dot != std::string_view::npos) fill_field(name.substr(dot + 1), fcb.data() + 8, 3);
    return fcb;
}

bool fcb_matches(const Fcb& pattern, const Fcb& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

std::string dos_upper(std::string_view name) { return formats::dos_key(name); }

std::vector<std::string> directory_entries() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(".");
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

namespace {

// The folder a link's final target lies in is this one.
bool target_in_this_folder(const std::string& entry) {
    char* target = ::realpath(entry.c_str(), nullptr);
    char* here = ::realpath(".", nullptr);
    bool inside = false;
    if (target && here) {
        const std::string_view t(target);
        const auto slash = t.rfind('/');
        // For a target directly under the root, such as "/x", the last slash is at 0 and the
        // substring would be empty, never equal to "/".
        const std::string_view folder = slash == 0 ? std::string_view("/") : t.substr(0, slash);
        inside = slash != std::string_view::npos && folder == here;
    }
    std::free(target);
    std::free(here);
    return inside;
}

int rank(EntryKind kind) {
    switch (kind) {
        case EntryKind::Plain: return 0;
        case EntryKind::NotAFile: return 1;
        case EntryKind::Missing: return 2;
    }
    return 2;
}

}  // namespace

HostEntry classify_entry(const std::string& entry) {
    HostEntry e;
    e.name = entry;
    struct stat own {};
    if (::lstat(entry.c_str(), &own) != 0) return e;
    if (!S_ISLNK(own.st_mode)) {
        e.kind = S_ISREG(own.st_mode) ? EntryKind::Plain : EntryKind::NotAFile;
        e.info = own;
        return e;
    }
    e.through_link = true;
    struct stat target {};
    if (::stat(entry.c_str(), &target) != 0) return e;  // dangling
    if (!S_ISREG(target.st_mode)) {
        e.kind = EntryKind::NotAFile;
        e.info = target;
        return e;
    }
    // The kind is still Missing here while through_link is already true, which tells this case
    // from a name that does not exist.
    if (!target_in_this_folder(entry)) return e;  // never read through
    e.kind = EntryKind::Plain;
    e.info = target;
    return e;
}

bool preferred(const HostEntry& a, const HostEntry& b) {
    if (rank(a.kind) != rank(b.kind)) return rank(a.kind) < rank(b.kind);
    return a.name < b.name;
}

HostEntry choose_host_entry(std::string_view name) {
    name = without_trailing_dot(name);
    std::optional<HostEntry> best;
    for (const std::string& entry : directory_entries()) {
        // "NAME." on the host is NAME to DOS, as the listing shows it.
        if (entry.empty() || entry[0] == '.' || !formats::same_ignoring_case(without_trailing_dot(entry), name))
            continue;
        HostEntry candidate = classify_entry(entry);
        if (!best || preferred(candidate, *best)) best = std::move(candidate);
    }
    if (best) return *best;
    HostEntry none;
    none.name = std::string(name);
    return none;
}

bool names_game_file(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path given(path);
    // A bare "A.SEN" has an empty parent path, which could not be compared with the current
    // directory.
    const std::filesystem::path parent = given.has_parent_path() ? given.parent_path() : ".";
    const std::filesystem::path name = given.filename();
    if (std::filesystem::equivalent(parent, ".", ec) && formats::is_dos_name(name.string())) {
        const HostEntry entry = choose_host_entry(name.string());
        if (entry.kind != EntryKind::Missing && formats::known_kind(entry.name)) return true;
    }
    // The name test did not settle it, so compare identity: a path elsewhere that is a hard link
    // or symbolic link to a game file here has the same device and inode after stat. Entries are
    // read with lstat, so a link in this folder counts as itself, not as its target.
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return false;
    for (const std::string& entry : directory_entries()) {
        struct stat info {};
        if (!formats::is_dos_name(entry) || !formats::known_kind(entry) || ::lstat(entry.c_str(), &info) != 0) continue;
        if (info.st_dev == target.st_dev && info.st_ino == target.st_ino) return true;
    }
    return false;
}

}  // namespace pc
