/*
 * Changes scenario and palette files in place, one command run over many files. Each command
 * checks its whole command line first and turns it into a function that edits a file's bytes in
 * memory. One shared loop then reads each file, checks its kind and exact size, runs that function
 * on a copy and writes the copy back only if it differs. The write is bracketed by the backup
 * store: the old bytes are kept before it, and that backup is settled or withdrawn after it by how
 * the write went. A file that fails is reported and the loop goes on, so the exit code covers the
 * whole run.
 */
#include "tools/in_place.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "files/atomic_write.h"
#include "formats/ascii_case.h"
#include "formats/little_endian.h"
#include "formats/palette_file.h"
#include "formats/rounding.h"
#include "formats/scenario.h"
#include "state/backup_store.h"
#include "state/state_folder.h"
#include "tools/file_kind.h"
#include "tools/json.h"
#include "tools/pal_convert.h"

namespace fs = std::filesystem;

namespace tools {

std::optional<std::string> backup_folder(const Arguments& args, std::string& error) {
    // Made absolute, with "." and ".." folded away by text alone, so the folder does not have to
    // exist yet. "../old" given in /games/a becomes /games/old.
    if (auto dir = args.value("--backups")) return fs::absolute(*dir).lexically_normal().string();
    return state::default_backup_folder(error);
}

// The order matters: check the path, keep the old bytes, write, then close the backup one way or
// the other. Each early return comes before the write, so the file still holds what it held.
bool replace_game_file(const std::string& path, std::span<const std::byte> bytes, const std::string& backups,
                       std::string& error) {
    struct stat existing {};
    // lstat looks at the path itself and does not follow it, so a symbolic link is refused here
    // even when it leads to a regular file. Folders, devices and names that do not exist fail the
    // same test.
    if (::lstat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
        error = "is not a regular file, so it is not changed in place";
        return false;
    }
    std::error_code ec;
    const fs::path given(path);
    // A bare name such as "A.sen" has an empty parent path, which canonical would reject, so "."
    // stands in for it. The canonical form resolves links and "..", so one folder reaches the
    // backup store under one name however the user spelled it.
    const fs::path folder = fs::canonical(given.has_parent_path() ? given.parent_path() : fs::path("."), ec);
    if (ec) {
        error = "cannot find its folder: " + ec.message();
        return false;
    }
    const std::string name = given.filename().string();
    const state::BackupStore store(backups);
    const state::Kept kept =
        store.keep(folder.string(), name, error, state::KeepFor::Save, state::LinkRule::RenamedOrGone);
    if (!kept) {
        // `error` comes in holding the reason keep gave. The right side is built in full before
        // the assignment, so that reason ends up inside the brackets of the new message.
        error = "cannot keep what it holds now in the backups (" + error + "), so it is not changed";
        return false;
    }
    files::WriteOptions options;
    // 07777 takes the permission bits with set-user-ID, set-group-ID and sticky, and leaves out
    // the file type bits that st_mode also holds.
    options.mode = existing.st_mode & 07777;
    const files::WriteResult written = files::write_atomically(
        path, [&](int fd) { return files::write_all(fd, bytes); }, options);
    if (!written.ok()) {
        // The write did not happen, so the backup just made stands for no change and is taken
        // back. A successful keep must be followed by exactly one of withdraw and settle.
        state::BackupStore::withdraw(kept);
        error = std::string("cannot write: ") + std::strerror(written.error);
        return false;
    }
    state::BackupStore::settle(kept);
    return true;
}

namespace {

// The change one command makes to one file's bytes, and what it says of
// it ("level 0 -> 3"); nothing said when the file already is so.
using Change = std::function<std::string(Bytes& file)>;

// Every FILE in turn: read as `kind`, of `size` bytes, changed, written
// back with its backup kept. One file failing does not stop the others.
int change_files(const Arguments& args, const std::vector<std::string>& paths, const InputKind& kind,
                 FileKind file_kind, std::size_t size, const Change& change, std::ostream& /*out*/, std::ostream& err) {
    std::string error;
    const std::optional<std::string> backups = backup_folder(args, error);
    // The folder is settled once, before any file is read: without a place for backups no file
    // could be changed, so the whole run ends here.
    if (!backups) return fail(err, error + " (give --backups DIR to keep the old files there)", kExitBadFile);
    int code = kExitOk;
    for (const std::string& path : paths) {
        if (is_standard_stream(path)) {
            // max means a later file can raise the exit code but not lower it, so a success after
            // a failure does not hide the failure.
            code = std::max(code, fail(err, "- is no file to change in place; name the file", kExitTrouble));
            continue;
        }
        auto bytes = read_file(path, kind, error);
        if (!bytes) {
            code = std::max(code, fail(err, shown_name(path) + ": " + error, kExitBadFile));
            continue;
        }
        // The changes index the bytes by fixed offsets and do no bounds checks of their own, so
        // the exact size is a precondition for calling them. wrong_kind gives an empty text when
        // the kind fits; the size is then tested apart from it, with its own message.
        if (std::string wrong = wrong_kind(*bytes, file_kind); !wrong.empty() || bytes->size() != size) {
            if (wrong.empty())
                wrong = "it has " + std::to_string(bytes->size()) + " bytes, and " + kind.name + " file has " +
                        std::to_string(size) + " (see drevin " + (file_kind == FileKind::scenario ? "sen" : "pal") +
                        " check)";
            code = std::max(code, fail(err, shown_name(path) + ": " + wrong + "; not changed", kExitBadFile));
            continue;
        }
        // The change works on a copy so that the bytes as read remain for the comparison below.
        // When the two are equal nothing is written and no backup is made, so running a command
        // twice, or naming a file twice, adds no second backup.
        Bytes changed = *bytes;
        const std::string what = change(changed);
        if (changed == *bytes) {
            progress(args, err, shown_name(path) + ": unchanged (it is so already)");
            continue;
        }
        if (!replace_game_file(path, changed, *backups, error)) {
            code = std::max(code, fail(err, shown_name(path) + ": " + error, kExitBadFile));
            continue;
        }
        progress(args, err, "changed " + shown_name(path) + ": " + what);
    }
    return code;
}

// "shade" or "block", "on" or "off", in any case: 0 for the first, 1 for
// the second.
std::optional<int16_t> choice(const std::string& word, const char* zero, const char* one) {
    if (formats::same_ignoring_case(word, zero)) return 0;
    if (formats::same_ignoring_case(word, one)) return 1;
    return std::nullopt;
}

// All options are parsed before the first file is opened, so a bad --sound after a good --level
// leaves each file untouched. Options that were not given add no row, and their fields are not
// written.
int sen_set(const Arguments& args, std::ostream& out, std::ostream& err) {
    struct Option {
        const char* name;
        std::size_t offset;
        std::optional<int16_t> value;
    };
    std::vector<Option> options;
    if (auto level = args.value("--level")) {
        auto n = parse_number(*level, 0, formats::kHighestLevel);
        if (!n) return fail(err, "--level takes 0..9, the editor's levels (see --help)", kExitTrouble);
        options.push_back({"level", formats::kHeaderOffset + formats::kLevelAt, static_cast<int16_t>(*n)});
    }
    if (auto type = args.value("--block-type")) {
        auto v = choice(*type, "shade", "block");
        if (!v) return fail(err, "--block-type takes shade or block (see --help)", kExitTrouble);
        options.push_back({"block type", formats::kHeaderOffset + formats::kBlockTypeAt, v});
    }
    if (auto sound = args.value("--sound")) {
        // The word order sets the stored number: "on" is first and so is stored as 0, "off" as 1.
        // Swapping the two would invert the setting.
        auto v = choice(*sound, "on", "off");
        if (!v) return fail(err, "--sound takes on or off (see --help)", kExitTrouble);
        options.push_back({"sound", formats::kHeaderOffset + formats::kSoundAt, v});
    }
    if (options.empty() || args.positional.empty())
        return fail(err, "sen set takes --level, --block-type or --sound and one or more scenario files (see --help)",
                    kExitTrouble);
    const auto shown = [](const char* name, int16_t value) {
        std::string n = std::to_string(value);
        // The names are compared as string_view because == on two const char pointers would
        // compare addresses, not letters.
        if (std::string_view(name) == "block type") return n + (value == 0 ? " (Shade)" : " (Block)");
        if (std::string_view(name) == "sound") return n + (value == 0 ? " (On)" : " (Off)");
        return n;
    };
    return change_files(
        args, args.positional, kScenarioInput, FileKind::scenario, formats::kScenarioFileSize,
        [&](Bytes& file) {
            // Only fields that differ are written and reported. With --level 3 --sound off on a
            // file at level 3 with sound on, the text is "sound 0 (On) -> 1 (Off)". The captured
            // references are good here because change_files calls this before sen_set returns.
            std::string said;
            for (const Option& option : options) {
                const int16_t before = formats::get_int16(file, option.offset);
                if (before == *option.value) continue;
                formats::put_int16(file, option.offset, *option.value);
                said += (said.empty() ? "" : ", ") + std::string(option.name) + " " + shown(option.name, before) +
                        " -> " + shown(option.name, *option.value);
            }
            return said;
        },
        out, err);
}

// Entry n's components in a palette file: red, green and blue at
// 7 + 6n, 9 + 6n and 11 + 6n; of entry 144's blue only the low byte is
// stored (offset 875).
formats::PaletteEntry entry_of(const Bytes& file, int n) {
    const std::size_t at = 7 + 6 * static_cast<std::size_t>(n);
    // Entry 144 starts at 7 + 6 * 144 = 871, so its blue is at 875. Reading two bytes there would
    // take in offset 876, which is not part of the entry. The single byte is read as 0..255, with
    // no sign.
    const auto blue = n == 144 ? std::to_integer<int16_t>(file[at + 4]) : formats::get_int16(file, at + 4);
    return {formats::get_int16(file, at), formats::get_int16(file, at + 2), blue};
}

// Must mirror entry_of: the same offsets and the same one-byte blue for entry 144, or an entry
// would not read back as it was written.
void put_entry(Bytes& file, int n, const formats::PaletteEntry& entry) {
    const std::size_t at = 7 + 6 * static_cast<std::size_t>(n);
    formats::put_int16(file, at, entry.red);
    formats::put_int16(file, at + 2, entry.green);
    if (n == 144) {
        file[at + 4] = static_cast<std::byte>(entry.blue & 0xFF);
    } else {
        formats::put_int16(file, at + 4, entry.blue);
    }
}

std::string entry_text(const formats::PaletteEntry& e) {
    return std::to_string(e.red) + " " + std::to_string(e.green) + " " + std::to_string(e.blue);
}

std::optional<Rgb> hex_colour(std::string text) {
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    // isxdigit needs an unsigned char, since a negative char is undefined behaviour. With exactly
    // six hex digits assured, stoul below cannot throw or overflow, and signs, spaces and "0x" are
    // turned away. The leading '#' is optional.
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    const unsigned long v = std::stoul(text, nullptr, 16);
    // The shift binds tighter than &. For "10a0ff", v >> 16 is 0x10, v >> 8 is 0x10a0 and masks to
    // 0xa0, and the low byte is 0xff, giving 16, 160, 255.
    return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8 & 0xFF), static_cast<uint8_t>(v & 0xFF)};
}

std::string hex_text(const Rgb& c) {
    // '#', six digits and the closing zero fill the eight bytes exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// Gives both palette commands the same kind and size check, which entry_of and put_entry depend
// on.
int palette_changes(const Arguments& args, const std::vector<std::string>& paths, const Change& change,
                    std::ostream& out, std::ostream& err) {
    return change_files(args, paths, kPaletteInput, FileKind::palette, formats::kPaletteFileSize, change, out, err);
}

// The entries that changed: each as "entry N a b c -> d e f", or for more
// than three, how many and which.
std::string changed_entries(const Bytes& before, const Bytes& after) {
    std::vector<std::string> said;
    int first = -1, last = -1;
    for (int n = 0; n < kGameColours; ++n) {
        const formats::PaletteEntry a = entry_of(before, n), b = entry_of(after, n);
        if (a.red == b.red && a.green == b.green && a.blue == b.blue) continue;
        said.push_back("entry " + std::to_string(n) + " " + entry_text(a) + " -> " + entry_text(b));
        if (first < 0) first = n;
        last = n;
    }
    // The range runs from the lowest to the highest changed entry and may span entries that
    // stayed. Changes at 2, 5, 9 and 20 give "4 entries of 2..20".
    if (said.size() > 3)
        return std::to_string(said.size()) + " entries of " + std::to_string(first) + ".." + std::to_string(last);
    std::string joined;
    for (const std::string& one : said) joined += (joined.empty() ? "" : ", ") + one;
    return joined;
}

int pal_set(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() < 3)
        return fail(err, "pal set takes an entry, a colour #rrggbb and one or more palette files (see --help)",
                    kExitTrouble);
    auto n = parse_number(args.positional[0], 0, kGameColours - 1);
    if (!n)
        return fail(err, "pal set: the entry is 0..144, not \"" + terminal_text(args.positional[0]) + "\"",
                    kExitTrouble);
    auto colour = hex_colour(args.positional[1]);
    if (!colour)
        return fail(
            err,
            "pal set: the colour is #rrggbb (8 bits a component), not \"" + terminal_text(args.positional[1]) + "\"",
            kExitTrouble);
    // The colour is converted once, so each file gets the same entry. A colour that does not
    // survive the trip to 6 bits and back is still used; the note tells the user what will show,
    // and it is printed once, not per file.
    const formats::PaletteEntry entry = to_6bit(*colour);
    if (to_8bit(entry) != *colour)
        err << "drevin: " << hex_text(*colour) << " is " << entry_text(entry)
            << " in the game's 6 bits, which shows as " << hex_text(to_8bit(entry)) << "\n";
    const std::vector<std::string> paths(args.positional.begin() + 2, args.positional.end());
    return palette_changes(
        args, paths,
        [&](Bytes& file) {
            const Bytes before = file;
            put_entry(file, static_cast<int>(*n), entry);
            return changed_entries(before, file);
        },
        out, err);
}

int pal_ramp(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() < 3)
        return fail(err, "pal ramp takes two entries FROM TO and one or more palette files (see --help)", kExitTrouble);
    auto from = parse_number(args.positional[0], 0, kGameColours - 1);
    auto to = parse_number(args.positional[1], 0, kGameColours - 1);
    if (!from || !to)
        return fail(err,
                    "pal ramp: FROM and TO are entries 0..144, not \"" + args.positional[0] + "\" \"" +
                        args.positional[1] + "\"",
                    kExitTrouble);
    // FROM and TO may come in either order: 20 5 and 5 20 make the same ramp. Equal or
    // neighbouring entries have nothing between them, so the loop below does not run, its division
    // by last - first never sees zero, and the file is reported as unchanged.
    const int first = static_cast<int>(std::min(*from, *to)), last = static_cast<int>(std::max(*from, *to));
    const std::vector<std::string> paths(args.positional.begin() + 2, args.positional.end());
    return palette_changes(
        args, paths,
        [&](Bytes& file) {
            const Bytes before = file;
            // Both ends are read before anything is written, and the loop writes strictly between
            // them. The result depends on the ends alone, so a second run finds nothing to change.
            const formats::PaletteEntry a = entry_of(file, first), b = entry_of(file, last);
            // Each component on the straight line between the two ends, in
            // the DAC's own steps, rounded as the PC rounds (halves to even).
            const auto step = [&](int16_t p, int16_t q, int n) {
                // The cast to double comes before the division, which would otherwise drop the
                // fraction. From 0 at entry 10 to 10 at entry 14, entries 11, 12 and 13 come to
                // 2.5, 5 and 7.5, stored as 2, 5 and 8.
                return static_cast<int16_t>(
                    formats::round_half_even(p + (q - p) * static_cast<double>(n - first) / (last - first)));
            };
            for (int n = first + 1; n < last; ++n)
                put_entry(file, n, {step(a.red, b.red, n), step(a.green, b.green, n), step(a.blue, b.blue, n)});
            return changed_entries(before, file);
        },
        out, err);
}

const Subcommand kSenInPlace[] = {
    {"set",
     "drevin sen set [--level N] [--block-type shade|block] [--sound on|off] FILE.sen... [--backups DIR] [--quiet]\n"
     "  Sets the three game-play options of each scenario where it is, as the editor's\n"
     "  Options dialog sets them: level 0..9, block type Shade (0) or Block (1), sound On\n"
     "  (0) or Off (1); every other byte stays. What each file held is kept in the\n"
     "  backups first (see drevin backups; --backups DIR keeps them in DIR), and the\n"
     "  file is written whole or not at all. Exit 0 done, 1 a file that cannot be read,\n"
     "  kept or written (the others are still changed), 2 bad usage.",
     sen_set,
     {"--level", "--block-type", "--sound", "--backups"},
     {"--quiet"}},
};

// Entry 0..144 in these texts is kGameColours - 1 in the handlers, and their error messages repeat
// it too.
const Subcommand kPalInPlace[] = {
    {"set",
     "drevin pal set N #rrggbb FILE.pal... [--backups DIR] [--quiet]\n"
     "  Sets entry N (0..144) of each palette where it is to the colour #rrggbb, scaled\n"
     "  to the game's 6 bits as pal import scales (v/4; it says when the colour does not\n"
     "  come back the same). Every other byte stays; what each file held is kept in the\n"
     "  backups first (see drevin backups), and the file is written whole or not at all.",
     pal_set,
     {"--backups"},
     {"--quiet"}},
    {"ramp",
     "drevin pal ramp FROM TO FILE.pal... [--backups DIR] [--quiet]\n"
     "  Makes entries FROM..TO (0..144) a ramp between the colours FROM and TO hold:\n"
     "  each of red, green and blue on the straight line between its two ends in the\n"
     "  DAC's steps 0..63, rounded to the nearest step (a half to the even one). The two\n"
     "  ends stay; backups and writing as pal set.",
     pal_ramp,
     {"--backups"},
     {"--quiet"}},
};

}  // namespace

// The span points into an array of static lifetime, so callers may hold it for as long as the
// program runs.
std::span<const Subcommand> sen_in_place_commands() { return kSenInPlace; }
std::span<const Subcommand> pal_in_place_commands() { return kPalInPlace; }

}  // namespace tools
