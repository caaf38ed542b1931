// DOS 8.3 names on a host directory: validity, the 11-character form that
// DOS matches wildcards in, and which host file a DOS name means.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace pc {

// Name and extension, blank padded, upper case: "A.SEN" -> "A       SEN".
// In a pattern a '*' fills the rest of its field with '?'.
using Fcb = std::array<char, 11>;
Fcb to_fcb(std::string_view name_or_pattern);
// '?' matches any character, the pad included.
bool fcb_matches(const Fcb& pattern, const Fcb& name);

// Upper case "NAME.EXT" or "NAME": the one DOS name of every spelling.
std::string dos_upper(std::string_view name);

// What a directory entry is to DOS.
enum class EntryKind {
    Plain,     // a regular file, or a link to one inside this folder
    NotAFile,  // a folder, FIFO, device or socket, or a link to one
    Missing,   // no such entry, a dangling link, or a link out of the folder
};

struct HostEntry {
    EntryKind kind = EntryKind::Missing;
    std::string name;           // the directory entry; for Missing, what a write creates or replaces
    struct stat info {};        // Plain and NotAFile: the file it means (through a link)
    bool through_link = false;  // the entry is a link
};

// The entry as DOS sees it. A link is followed only to a regular file in
// this same folder, so nothing outside the folder is ever read through one.
HostEntry classify_entry(const std::string& entry);

// Which host file a DOS name means. Several host entries can spell one DOS
// name (a.sen and A.SEN): one of them is the file, the same one for every
// caller (find and the listing, the support check, open, length, load,
// save and delete), so what one looked at is what the next acts on:
//   1. a plain file wins over anything else;
//   2. then a folder, FIFO, device or socket (which every file call refuses);
//   3. then a link that cannot be read through (a save replaces it);
//   4. among entries of the same rank, the spelling that sorts first byte by
//      byte: DOS's own upper-case spelling when it is there.
// Neither the case the program gives nor the directory's order matters.
// Entries that no DOS name can spell (too long, hidden) are never chosen.
// Nothing at all: Missing, named as given (without a trailing dot).
HostEntry choose_host_entry(std::string_view name);

// Whether a is preferred to b for the same DOS name, by the rule above.
bool preferred(const HostEntry& a, const HostEntry& b);

// Entries of the current directory in the directory's own order.
std::vector<std::string> directory_entries();

}  // namespace pc
