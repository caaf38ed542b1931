// Find first / find next (INT 21h 4Eh/4Fh) over the current directory, and
// delete with wildcards. As on DOS the walk's state lives in the find-files
// work area itself: the pattern in its 11-character form and where the walk
// has got to, so a walk follows whichever area is current.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <sys/stat.h>

#include "formats/dos_name.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/folder_changes.h"
#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

namespace {

constexpr int kDriveAt = 0, kPatternAt = 1, kAttributeAt = 12, kNextEntryAt = 13;
constexpr int kFoundAttributeAt = 21, kTimeAt = 22, kDateAt = 24, kSizeAt = 26, kNameAt = 30;
constexpr uint8_t kDirectoryAttribute = 0x10, kArchiveAttribute = 0x20;

FindArea& current_area() {
    Machine& m = state();
    return m.find_area ? *m.find_area : m.default_area;
}

void put16(FindArea& area, int at, uint32_t value) {
    area.bytes[at] = static_cast<uint8_t>(value & 0xFF);
    area.bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

uint32_t get16(const FindArea& area, int at) { return area.bytes[at] | (area.bytes[at + 1] << 8); }

// One match of a walk: the DOS name's chosen host file, or an empty file
// this run made that is not on disk yet.
struct Match {
    std::string dos_name;
    std::string host_name;
    bool on_disk = true;
};

// What DOS's 32-bit size field shows: a file too long for it shows the
// largest size, never a short one.
uint32_t dos_size(off_t size) {
    return size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
}

void fill_match(FindArea& area, const std::string& dos_name, const struct stat& info, bool directory) {
    area.bytes[kFoundAttributeAt] = directory ? kDirectoryAttribute : kArchiveAttribute;
    struct tm local {};
    ::localtime_r(&info.st_mtime, &local);
    put16(area, kTimeAt, (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    put16(area, kDateAt, (std::max(local.tm_year - 80, 0) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const uint32_t size = dos_size(info.st_size);
    for (int i = 0; i < 4; ++i) area.bytes[kSizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
    std::fill(area.bytes.begin() + kNameAt, area.bytes.end(), uint8_t{0});
    std::copy(dos_name.begin(), dos_name.end(), area.bytes.begin() + kNameAt);
}

// The folder as DOS sees it: per DOS name the one host entry the naming rule
// chooses (see choose_host_entry), in the directory's own order. A walk's
// find-first reads it; its find-nexts go on from that read while nothing
// changed it (each read is a readdir and a stat of every entry).
using DosFolder = Machine::FolderSnapshot;

const DosFolder& read_folder(const FindArea& area, bool fresh) {
    std::optional<DosFolder>& snapshot = state().folder_snapshot;
    if (!fresh && snapshot && snapshot->area == &area) return *snapshot;
    if (GameFolder* game_folder = state().options.game_folder.get()) game_folder->before_listing();
    DosFolder folder;
    folder.area = &area;
    folder.entries = directory_entries();
    for (const std::string& entry : folder.entries) {
        if (entry.empty() || entry[0] == '.' || !formats::is_dos_name(entry)) continue;
        HostEntry candidate = classify_entry(entry);
        auto [it, added] = folder.chosen.try_emplace(dos_upper(entry), candidate);
        if (!added && preferred(candidate, it->second)) it->second = std::move(candidate);
    }
    return snapshot.emplace(std::move(folder));
}

// Whether a walk under this search attribute shows the entry: plain files,
// and folders when asked for.
bool findable(const HostEntry& entry, uint8_t attributes) {
    if (entry.kind == EntryKind::Plain) return true;
    return (attributes & kDirectoryAttribute) && entry.kind == EntryKind::NotAFile && S_ISDIR(entry.info.st_mode);
}

// Continues the area's walk: the next findable DOS name that matches,
// filled in; nothing when the walk is over. The run's own empty files come
// after the directory's entries.
std::optional<Match> walk_on(FindArea& area, bool fresh = false) {
    Fcb pattern;
    std::memcpy(pattern.data(), area.bytes.data() + kPatternAt, pattern.size());
    const uint8_t attributes = area.bytes[kAttributeAt];
    const DosFolder& folder = read_folder(area, fresh);
    const Machine& m = state();
    std::size_t i = get16(area, kNextEntryAt);
    for (; i < folder.entries.size() && i < 0xFFFF; ++i) {
        const std::string& entry = folder.entries[i];
        if (entry.empty() || entry[0] == '.' || !formats::is_dos_name(entry)) continue;
        const std::string dos_name = dos_upper(entry);
        if (m.empty_files.count(dos_name)) continue;
        // After a delete only the deleted spelling can bring the name back.
        const auto deleted = m.deleted.find(dos_name);
        const HostEntry chosen =
            deleted == m.deleted.end() ? folder.chosen.at(dos_name) : classify_entry(deleted->second);
        if (chosen.name != entry || !findable(chosen, attributes)) continue;
        if (!fcb_matches(pattern, to_fcb(dos_name))) continue;
        put16(area, kNextEntryAt, static_cast<uint32_t>(i + 1));
        fill_match(area, dos_name, chosen.info, !S_ISREG(chosen.info.st_mode));
        return Match{dos_name, entry, true};
    }
    std::size_t k = std::max(i, folder.entries.size()) - folder.entries.size();
    auto it = m.empty_files.begin();
    std::advance(it, std::min(k, m.empty_files.size()));
    for (; it != m.empty_files.end() && i < 0xFFFF; ++it, ++k) {
        if (!fcb_matches(pattern, to_fcb(it->first))) continue;
        put16(area, kNextEntryAt, static_cast<uint32_t>(folder.entries.size() + k + 1));
        struct stat now {};
        now.st_mtime = ::time(nullptr);
        fill_match(area, it->first, now, false);
        return Match{it->first, it->second, false};
    }
    put16(area, kNextEntryAt, 0xFFFF);
    return std::nullopt;
}

std::optional<Match> start_walk(FindArea& area, std::string_view pattern, int attributes) {
    pattern = pattern.substr(0, pattern.find('\0'));
    area.bytes.fill(0);
    area.bytes[kDriveAt] = 3;  // C:
    if (!formats::is_dos_pattern(pattern)) return std::nullopt;
    const Fcb fcb = to_fcb(pattern);
    std::memcpy(area.bytes.data() + kPatternAt, fcb.data(), fcb.size());
    area.bytes[kAttributeAt] = static_cast<uint8_t>(attributes);
    return walk_on(area, true);
}

}  // namespace

}  // namespace machine

using machine::state;

uint32_t FindArea::size() const {
    return bytes[26] | (bytes[27] << 8) | (bytes[28] << 16) | (static_cast<uint32_t>(bytes[29]) << 24);
}

std::string FindArea::name() const {
    std::string out;
    for (std::size_t i = 30; i < bytes.size() && bytes[i] != 0; ++i) out += static_cast<char>(bytes[i]);
    return out;
}

void set_find_area(FindArea& area) { state().find_area = &area; }

bool find_first(std::string_view pattern, int attributes) {
    return machine::start_walk(machine::current_area(), pattern, attributes).has_value();
}

bool find_next() { return machine::walk_on(machine::current_area()).has_value(); }

void delete_file(std::string_view pattern) {
    // A path or anything but an 8.3 pattern is refused, as DOS would.
    if (!formats::is_dos_pattern(pattern)) fatal_error(Error::PathFileAccess);
    // Like DOS's own delete, this walk takes over the current work area.
    machine::Machine& m = state();
    m.find_area = &m.delete_area;
    std::vector<machine::Match> matches;
    for (auto match = machine::start_walk(m.delete_area, pattern, 0); match; match = machine::walk_on(m.delete_area)) {
        matches.push_back(*match);
    }
    if (matches.empty()) fatal_error(Error::FileNotFound);
    // Each DOS name's one file goes, the one the length test and every other
    // call looked at; its case twins stay.
    for (const machine::Match& match : matches) {
        if (match.on_disk) {
            if (const auto failure = machine::remove_file(match.host_name)) fatal_error(*failure);
        }
        machine::file_deleted(match.dos_name, match.host_name);
    }
}

}  // namespace pc
