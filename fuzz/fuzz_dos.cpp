// DOS names and the listing of a folder: which names are valid, their
// 11-character form and its wildcard match, checked against a plain
// reading of the rules; and find first / find next with the programs'
// listing over a folder the input describes, checked against what the
// folder holds.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "formats/dos_name.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/pc.h"
#include "tavorin/listing.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// The result has at least one line when most is above 0, as an empty text gives one empty line;
// the callers rely on this when they take front(). "A\n" gives "A" and an empty line.
std::vector<std::string> lines_of(const std::string& text, std::size_t most) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size() && lines.size() < most) {
        // Without a further line end find gives npos, which min turns into the text's size. The
        // start then moves to size + 1 and ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// One field as DOS matches it: '?' takes any character or the blank past
// the end, '*' the rest of the field, anything else the same letter in
// either case.
bool field_matches(std::string_view pattern, std::string_view name, std::size_t width) {
    // Past its end either side reads as a blank: "A?" matches "A" because '?' takes the blank,
    // while "A" does not match "AB", where a blank meets 'B'. Characters beyond the width are not
    // compared.
    for (std::size_t i = 0; i < width; ++i) {
        if (i < pattern.size() && pattern[i] == '*') return true;
        const char p = i < pattern.size() ? upper(pattern[i]) : ' ';
        const char n = i < name.size() ? upper(name[i]) : ' ';
        if (p != '?' && p != n) return false;
    }
    return true;
}

std::pair<std::string_view, std::string_view> split_at_dot(std::string_view name) {
    const std::size_t dot = name.find('.');
    // A pattern without a dot has an empty extension, which matches just names without one: "*"
    // takes "README" but not "A.SEN".
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool plainly_matches(std::string_view pattern, std::string_view name) {
    const auto [pattern_base, pattern_ext] = split_at_dot(pattern);
    const auto [name_base, name_ext] = split_at_dot(name);
    return field_matches(pattern_base, name_base, 8) && field_matches(pattern_ext, name_ext, 3);
}

// "A       SEN" -> "A.SEN"
std::string name_of_fcb(const pc::Fcb& fcb) {
    std::string base(fcb.begin(), fcb.begin() + 8), ext(fcb.begin() + 8, fcb.end());
    // For a field of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // field is erased.
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? base : base + "." + ext;
}

bool makeable_name(const std::string& name) {
    // A '/' or ".." would let the input make entries outside the scratch folder, and a 0 byte
    // would cut the name short in the C calls.
    return !name.empty() && name != "." && name != ".." && name.size() <= 200 && name.find('\0') == std::string::npos &&
           name.find('/') == std::string::npos;
}

// The line as an entry of the folder: "dNAME" a folder, "pNAME" a FIFO,
// "lNAME>TARGET" a link, any other line a file of that name holding it.
void make_entry(const fs::path& folder, const std::string& line) {
    // A line that does not fit its letter falls through to the plain file: "d." asks for a folder
    // named ".", which is refused, and so makes a file called "d.". An empty line makes nothing.
    // Calls that fail, as for a name already taken, are passed over, since the checks read the
    // folder as it turned out.
    const char kind = line.empty() ? 0 : line.front();
    const std::string rest = line.empty() ? std::string() : line.substr(1);
    if (kind == 'd' && makeable_name(rest)) {
        ::mkdir((folder / rest).c_str(), 0700);
    } else if (kind == 'p' && makeable_name(rest)) {
        ::mkfifo((folder / rest).c_str(), 0600);
    } else if (kind == 'l' && rest.find('>') != std::string::npos) {
        // The name ends at the first '>' and the target is the rest, which may point to nothing,
        // to a folder or out of the scratch folder.
        const std::string name = rest.substr(0, rest.find('>')), target = rest.substr(rest.find('>') + 1);
        if (makeable_name(name) && !target.empty() && target.find('\0') == std::string::npos)
            ::symlink(target.c_str(), (folder / name).c_str());
    } else if (makeable_name(line) && !fs::exists(fs::symlink_status(folder / line))) {
        // The test above looks at a link itself and not at its target. Otherwise a link to a
        // missing file would count as free, and this write would go through it, perhaps outside
        // the folder.
        std::ofstream(folder / line, std::ios::binary) << line;
    }
}

// The DOS names of the folder's plain files (a regular file, or a link to
// one in the folder itself), read with the standard library.
std::set<std::string> plain_dos_names(const fs::path& folder) {
    std::set<std::string> names;
    // The folder's resolved path is what a link's resolved target is compared with below;
    // unresolved, a link somewhere in the scratch path would make them differ.
    const fs::path here = fs::canonical(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' || !formats::is_dos_name(name)) continue;
        std::error_code ec;
        // The status follows links, so a link to a regular file passes here and is then held to
        // the rule that its target lies directly in this folder. Folders, FIFOs and dangling links
        // drop out.
        if (!fs::is_regular_file(fs::status(entry.path(), ec))) continue;
        if (entry.is_symlink() && fs::canonical(entry.path(), ec).parent_path() != here) continue;
        // Host names that differ in case, such as "a.sen" and "A.SEN", fall together into one DOS
        // name, and the set keeps it once.
        names.insert(pc::dos_upper(name));
    }
    return names;
}

}  // namespace

Failure dos_names(Input input) {
    const std::vector<std::string> lines = lines_of(as_text(input), 64);
    // The first line serves twice, as the pattern and as the first of the names.
    const std::string& pattern = lines.front();
    const bool pattern_valid = formats::is_dos_pattern(pattern);
    if (formats::is_dos_name(pattern) && !pattern_valid) return "a valid name is no valid pattern";
    const pc::Fcb pattern_fcb = pc::to_fcb(pattern);
    const pc::Fcb everything = pc::to_fcb("*.*");
    for (const std::string& name : lines) {
        const std::string upper_name = pc::dos_upper(name);
        const pc::Fcb fcb = pc::to_fcb(name);
        if (!formats::is_dos_name(name)) continue;
        if (!formats::is_dos_name(upper_name) || pc::dos_upper(upper_name) != upper_name)
            return "the upper-case spelling of a name is another name";
        if (fcb != pc::to_fcb(upper_name)) return "two spellings of a name have other forms";
        if (std::count(fcb.begin(), fcb.end(), '?')) return "a name's form holds a wildcard";
        if (name_of_fcb(fcb) != upper_name) return "a name's form is not the name";
        if (!pc::fcb_matches(fcb, fcb) || !pc::fcb_matches(everything, fcb)) return "a name is not its own match";
        // Two readings of the wildcard rules meet here: the match on 11-character forms and the
        // one on the text as written. An invalid pattern is left out, as its form has no agreed
        // meaning to compare.
        if (pattern_valid && pc::fcb_matches(pattern_fcb, fcb) != plainly_matches(pattern, name))
            return "the pattern matches otherwise than DOS would: " + name;
    }
    return {};
}

Failure dos_listing(Input input) {
    const std::vector<std::string> lines = lines_of(as_text(input), 48);
    const std::string pattern = lines.front().substr(0, lines.front().find('\0'));  // as find first reads it
    const fs::path folder = fresh_folder(scratch() / "dos");
    for (std::size_t i = 1; i < lines.size(); ++i) make_entry(folder, lines[i]);
    // Each line after the first makes at most one entry, so 48 lines give at most 47 and the limit
    // is 49. The loops stop one past the limit, which tells an endless walk from a long one.
    const std::size_t most = lines.size() + 1;

    struct Found {
        std::string name, chosen;
        uint32_t size = 0;
        bool plain = false;
    };
    std::vector<Found> found;
    std::vector<std::string> with_folders;
    tavorin::TavorinSlots slots = tavorin::fresh_tavorin_slots();
    int16_t listed = 0;
    const auto status = run_on_machine(folder, [&] {
        // DOS keeps pointing at the work area after the search: it outlives it.
        static pc::FindArea area;
        pc::set_find_area(area);
        for (bool more = pc::find_first(lines.front() + '\0', 0); more && found.size() <= most;
             more = pc::find_next()) {
            // The chosen host entry and the work area are read before find_next runs, because the
            // next step reuses the same area.
            const pc::HostEntry chosen = pc::choose_host_entry(area.name());
            found.push_back({area.name(), chosen.name, area.size(), chosen.kind == pc::EntryKind::Plain});
        }
        for (bool more = pc::find_first(lines.front() + '\0', 0x10); more && with_folders.size() <= most;
             more = pc::find_next())
            with_folders.push_back(area.name());
        listed = tavorin::list_files_tavorin(pattern, slots);
    });
    // A status means the program ended inside the callback, so the lists may be partly filled; it
    // has to be reported before they are compared.
    if (status) return "the listing ended the program with status " + std::to_string(*status);
    if (found.size() > most || with_folders.size() > most) return "a walk over the folder does not end";

    std::set<std::string> expected;
    // For an invalid pattern the expected set stays empty, and anything the walk finds is a
    // failure.
    if (formats::is_dos_pattern(pattern)) {
        for (const std::string& name : plain_dos_names(folder))
            if (plainly_matches(pattern, name)) expected.insert(name);
    }
    std::set<std::string> names;
    for (const Found& f : found) {
        if (!names.insert(f.name).second) return "a walk found " + f.name + " twice";
        if (!expected.count(f.name)) return "a walk found " + f.name + ", which is no plain file the pattern matches";
        if (!f.plain) return "a walk found " + f.name + ", which names no plain file";
        std::error_code ec;
        // The size is read through the host name, as the DOS name is upper case and may not exist
        // in that spelling on the host.
        const auto size = fs::file_size(folder / f.chosen, ec);
        // DOS sizes have 32 bits, so a larger file is expected to show the highest value and not
        // its size cut to the low bits.
        if (ec || f.size != std::min<std::uintmax_t>(size, UINT32_MAX))
            return "a walk found " + f.name + " with another size than its file";
    }
    // No name came twice and each was expected, so equal counts are enough to show that both sets
    // are the same.
    if (names.size() != expected.size()) return "a walk missed a plain file the pattern matches";
    const std::set<std::string> folders_too(with_folders.begin(), with_folders.end());
    if (folders_too.size() != with_folders.size()) return "a walk with folders found a name twice";
    // The walk with attribute 0x10 may add folders but must still hold each file of the plain
    // walk. The search needs sorted ranges, which the sets provide.
    if (!std::includes(folders_too.begin(), folders_too.end(), names.begin(), names.end()))
        return "a walk with folders missed a file";
    if (listed != static_cast<int16_t>(std::min<std::size_t>(found.size(), tavorin::kTavorinMaxNames)))
        return "the listing counts another number of files than the walk found";
    // The listing's slots count from 1 and the walk's results from 0, both in the same order. A
    // slot is 14 characters wide, so "A.SEN" is followed by nine spaces.
    for (int k = 1; k <= listed; ++k) {
        std::string slot = found[static_cast<std::size_t>(k - 1)].name;
        slot.resize(14, ' ');
        if (slots[static_cast<std::size_t>(k)] != slot) return "the listing holds another name than the walk found";
    }
    return {};
}

}  // namespace fuzz
