// Find first / find next (INT 21h 4Eh/4Fh) over the current directory, and
// delete with wildcards. As on DOS the walk's state lives in the find-files
// work area itself: the pattern in its 11-character form and where the walk
// has got to, so a walk follows whichever area is current.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/machine/backups.h"
#include "platform/machine/dos_names.h"
#include "platform/machine/machine_state.h"
#include "platform/machine/safe_write.h"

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

// A directory entry DOS could see under this search attribute.
bool findable(const std::string& entry, const struct stat& info, uint8_t attributes) {
    if (entry.empty() || entry[0] == '.' || !is_valid_dos_name(entry)) return false;
    if (S_ISREG(info.st_mode)) return true;
    return (attributes & kDirectoryAttribute) && S_ISDIR(info.st_mode);
}

void fill_match(FindArea& area, const std::string& entry, const struct stat& info) {
    area.bytes[kFoundAttributeAt] = S_ISDIR(info.st_mode) ? kDirectoryAttribute : kArchiveAttribute;
    struct tm local {};
    ::localtime_r(&info.st_mtime, &local);
    put16(area, kTimeAt, (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    put16(area, kDateAt, (std::max(local.tm_year - 80, 0) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const auto size = static_cast<uint32_t>(info.st_size);
    for (int i = 0; i < 4; ++i) area.bytes[kSizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
    std::fill(area.bytes.begin() + kNameAt, area.bytes.end(), uint8_t{0});
    const std::string name = dos_upper(entry);
    std::copy(name.begin(), name.end(), area.bytes.begin() + kNameAt);
}

// Continues the area's walk: the next findable entry that matches, filled in.
// Gives its host name, or nothing when the walk is over.
std::optional<std::string> walk_on(FindArea& area) {
    Fcb pattern;
    std::memcpy(pattern.data(), area.bytes.data() + kPatternAt, pattern.size());
    const uint8_t attributes = area.bytes[kAttributeAt];
    const std::vector<std::string> entries = directory_entries();
    for (std::size_t i = get16(area, kNextEntryAt); i < entries.size() && i < 0xFFFF; ++i) {
        struct stat info {};
        const std::string& entry = entries[i];
        if (::stat(entry.c_str(), &info) != 0 || !findable(entry, info, attributes)) continue;
        if (!fcb_matches(pattern, to_fcb(entry))) continue;
        put16(area, kNextEntryAt, static_cast<uint32_t>(i + 1));
        fill_match(area, entry, info);
        return entry;
    }
    put16(area, kNextEntryAt, 0xFFFF);
    return std::nullopt;
}

std::optional<std::string> start_walk(FindArea& area, std::string_view pattern, int attributes) {
    pattern = pattern.substr(0, pattern.find('\0'));
    area.bytes.fill(0);
    area.bytes[kDriveAt] = 3;  // C:
    if (!is_valid_dos_pattern(pattern)) return std::nullopt;
    const Fcb fcb = to_fcb(pattern);
    std::memcpy(area.bytes.data() + kPatternAt, fcb.data(), fcb.size());
    area.bytes[kAttributeAt] = static_cast<uint8_t>(attributes);
    return walk_on(area);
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
    if (!machine::is_valid_dos_pattern(pattern)) fatal_error(Error::PathFileAccess);
    // Like DOS's own delete, this walk takes over the current work area.
    machine::Machine& m = state();
    m.find_area = &m.delete_area;
    std::vector<std::string> matches;
    for (auto entry = machine::start_walk(m.delete_area, pattern, 0); entry; entry = machine::walk_on(m.delete_area)) {
        matches.push_back(*entry);
    }
    if (matches.empty()) fatal_error(Error::FileNotFound);
    for (const std::string& entry : matches) {
        if (machine::is_read_only(entry)) fatal_error(Error::PathFileAccess);
        machine::keep_backup(entry);
        if (::unlink(entry.c_str()) != 0) fatal_error(Error::PathFileAccess);
    }
}

}  // namespace pc
