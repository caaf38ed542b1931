/*
 * Lists the backups kept of game files, puts one of them back, and lists the journals of window
 * sessions. Each public function hands its words to run_command, which parses them, deals with
 * --help and mistakes, and calls the handler. Listing and restoring find a file's history the same
 * way: backup_root picks the store's folder, game_file splits the path into a resolved folder and
 * a name, and BackupStore is asked by that pair. Messages for people pass outside text through
 * shown, and JSON uses json_string. The handlers share no state beyond what is on disk.
 */
#include "tools/backup_commands.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "files/atomic_write.h"
#include "files/file_io.h"
#include "state/backup_store.h"
#include "state/private_files.h"
#include "state/session_journal.h"
#include "state/state_folder.h"
#include "tools/json.h"
#include "tools/resume_command.h"
#include "tools/tool_io.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// run_command prints "usage: " before these texts and a line break after them, so each begins with
// its command line and ends without a newline.
constexpr const char* kBackupsUsage =
    "drevin backups [FILE] [--backups DIR] [--json]\n"
    "  Lists the backups the editors kept of the files they replaced or deleted in\n"
    "  the current folder (or only FILE's, in FILE's folder), newest first, with\n"
    "  their version numbers, times and sizes. A version keeps its number; the\n"
    "  newest 20 that saves replaced are kept of each file, and the newest 20\n"
    "  that restores replaced (marked so). The window keeps them in\n"
    "  $XDG_STATE_HOME/drevin/backups (else ~/.local/state/drevin/backups); a run\n"
    "  with --backups DIR kept them in DIR, and --backups DIR here looks there.";
constexpr const char* kRestoreUsage =
    "drevin restore FILE [--version N] [--backups DIR]\n"
    "  Puts version N of FILE's backups back (default: the newest; see drevin\n"
    "  backups FILE). What FILE holds now is kept as a backup first, so a restore\n"
    "  can itself be undone; FILE is written whole or not at all.";
constexpr const char* kSessionsUsage =
    "drevin sessions [--json]\n"
    "  Lists the journals of the window sessions, newest first, numbered from 1,\n"
    "  each with an id that stays its own: program, game folder, start, length and\n"
    "  how it ended (or that it still runs), and the journal file. A session that\n"
    "  was cut off (a crash, a kill, the display gone) is kept until it is resumed\n"
    "  or dropped; of the others, the last 20. A journal is the script of the\n"
    "  session: started on a copy of the folder as it was, PROGRAM --headless\n"
    "  --script FILE (or without --headless, to watch it) does it all again.\n"
    "drevin sessions resume [ID|N] [NEW_FOLDER] [--until STEP] [--headless]\n"
    "  Gets a session's work back in one command (default: the newest session cut\n"
    "  off and not resumed yet): the folder as it was, the session replayed up to\n"
    "  before its last step, the program yours again (see drevin sessions resume\n"
    "  --help).\n"
    "drevin sessions drop ID|N...\n"
    "  Removes these sessions' journals (not a running one's).";

// Texts from the state folder, the command line and the file system, as
// they are safe to print.
std::string shown(const std::string& text) { return terminal_text(text); }
// The result brings its own quotes: the JSON writers below put it straight after the colon.
std::string json_string(const std::string& text) { return json_name(text); }

// Whole seconds in the machine's time zone, for people to read. The milliseconds are dropped, so
// two versions saved within one second show the same time and are told apart by their numbers.
std::string local_time(std::int64_t ms) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    ::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// For JSON, in UTC, so that the output does not depend on the machine's time zone: 1500 gives
// 1970-01-01T00:00:01.500Z.
std::string utc_time(std::int64_t ms) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    ::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char millis[16];
    // Padded to three digits, as 7 ms must read ".007Z"; a bare ".7Z" would mean 700 ms.
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(ms % 1000));
    return std::string(text) + millis;
}

// The backup folder: --backups DIR, else the state folder's.
std::optional<std::string> backup_root(const Arguments& args, std::string& error) {
    // Made absolute and tidied as text alone, so DIR need not exist and links in it are not
    // resolved: from /home/a, "../b/./c" becomes /home/b/c.
    if (auto dir = args.value("--backups")) return fs::absolute(*dir).lexically_normal().string();
    return state::default_backup_folder(error);
}

// A game file named on the command line: its folder's absolute path (the
// folder must exist; the file need not) and its own name.
struct GameFile {
    // An empty name is how list_backups marks the whole folder, with no single file asked for.
    std::string folder, name;
};

// Resolves the folder but not the file, so different spellings of one folder lead to the same
// history, while a link given as the file is not followed. On failure `error` holds the reason
// without the path in front, which the callers add.
std::optional<GameFile> game_file(const std::string& path, std::string& error) {
    const fs::path given(path);
    std::error_code ec;
    // A bare "A.SEN" has no parent path, and an empty path would not resolve, so "." stands in for
    // it.
    const fs::path folder = fs::canonical(given.has_parent_path() ? given.parent_path() : fs::path("."), ec);
    const std::string name = given.filename().string();
    // canonical resolves a plain file as well: for "A.SEN/B.SEN", with A.SEN a file, `ec` stays
    // clear and only the second test stops it.
    if (ec || !fs::is_directory(folder)) {
        error = "no folder " + shown(given.has_parent_path() ? given.parent_path().string() : std::string("."));
        return std::nullopt;
    }
    if (state::file_key(name).empty()) {
        error = "\"" + shown(path) + "\" does not name a file";
        return std::nullopt;
    }
    return GameFile{folder.string(), name};
}

// Prints the versions in the order given. The heading in list_backups says newest first, so they
// must already come from the store that way.
void print_versions_text(const std::vector<state::BackupVersion>& versions, std::ostream& out) {
    for (const state::BackupVersion& v : versions) {
        out << "  version " << v.number << "  " << local_time(v.saved_ms) << "  " << v.size << " bytes"
            << (v.before_restore ? "  (what a restore replaced)" : "") << "\n";
    }
}

void print_json(const std::string& folder, const std::string& root, const std::vector<state::BackedUpFile>& files,
                std::ostream& out) {
    out << "{\n  \"folder\": " << json_string(folder) << ",\n  \"backups\": " << json_string(root)
        << ",\n  \"files\": [";
    // The comma goes before each element but the first, here and in the inner loop, because JSON
    // allows none after the last.
    for (std::size_t f = 0; f < files.size(); ++f) {
        out << (f ? "," : "") << "\n    {\"name\": " << json_string(files[f].name) << ", \"versions\": [";
        const auto& versions = files[f].versions;
        for (std::size_t i = 0; i < versions.size(); ++i) {
            out << (i ? "," : "") << "\n      {\"version\": " << versions[i].number
                << ", \"saved\": " << json_string(utc_time(versions[i].saved_ms)) << ", \"bytes\": " << versions[i].size
                << ", \"before_restore\": " << (versions[i].before_restore ? "true" : "false")
                << ", \"path\": " << json_string(versions[i].path) << "}";
        }
        out << (versions.empty() ? "]}" : "\n    ]}");
    }
    // With no files the bracket opened above closes at once, giving "files": []; otherwise it gets
    // a line of its own.
    out << (files.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

int list_backups(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() > 1) return fail(err, "backups takes at most one file (see --help)", kExitTrouble);
    if (!args.positional.empty() && args.positional[0] == "-")
        return fail(err, "backups needs a file's name, not - (see --help)", kExitTrouble);
    std::string error;
    const std::optional<std::string> root = backup_root(args, error);
    if (!root) return fail(err, error);
    std::optional<GameFile> file;
    if (args.positional.empty()) {
        // The store is asked by the folder's path, so both branches must spell a folder alike:
        // current_path, like canonical in game_file, gives an absolute path with links resolved.
        file = GameFile{fs::current_path().string(), ""};
    } else {
        file = game_file(args.positional[0], error);
    }
    // Only the game_file branch can leave this empty, so positional[0] is there to be named.
    if (!file) return fail(err, shown(args.positional[0]) + ": " + error);
    const state::BackupStore store(*root);
    std::vector<state::BackedUpFile> files;
    if (file->name.empty()) {
        files = store.files(file->folder);
    } else if (auto versions = store.versions(file->folder, file->name); !versions.empty()) {
        files.push_back({store.history_name(file->folder, file->name), versions});
    }
    // Tested before the case of no backups, so a program reading the JSON gets an empty "files"
    // array and not a sentence. Both forms count finding none as success.
    if (args.has("--json")) {
        print_json(file->folder, *root, files, out);
        return kExitOk;
    }
    const std::string what = file->name.empty() ? file->folder : state::join(file->folder, file->name);
    if (files.empty()) {
        out << "no backups of " << shown(what) << " (in " << shown(*root) << ")\n";
        return kExitOk;
    }
    out << "backups of " << shown(what) << ", newest first (in " << shown(*root) << "):\n";
    for (const state::BackedUpFile& f : files) {
        out << shown(f.name) << "\n";
        print_versions_text(f.versions, out);
    }
    return kExitOk;
}

// Two names DOS takes for one: equal but for the case of ASCII letters.
bool same_dos_name(const std::string& a, const std::string& b) {
    // Done by hand because toupper follows the locale and must not be given a negative char. Bytes
    // outside a to z are compared as they are, so "map1.sen" matches "MAP1.SEN" but accented
    // letters must be equal.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // The sizes come first: std::equal reads as many characters of `b` as `a` has, and would run
    // past the end of a shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// The file restore writes: FILE itself, or the one file of the folder that
// DOS, which knows no case, would take for it; or, for a file that is gone,
// the name its backups were kept under. Nothing, with `error` set, when the
// name stands for two files that differ only in case.
std::optional<std::string> restore_target(const state::BackupStore& store, const GameFile& file, std::string& error) {
    const std::string exact = state::join(file.folder, file.name);
    std::error_code ec;
    // An exact name wins even when others differ from it only in case. The link itself is looked
    // at, so one that points nowhere still counts as there, and is not taken for a file that is
    // gone.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    std::vector<std::string> twins;
    for (const std::string& entry : state::folder_entries(file.folder))
        if (same_dos_name(entry, file.name)) twins.push_back(entry);
    // Reached only without an exact match: "Map.sen" asked for while MAP.SEN and map.sen exist
    // gives two twins, and picking either could overwrite the wrong file.
    if (twins.size() > 1) {
        error = "names " + std::to_string(twins.size()) + " files that differ only in case (" + shown(twins[0]) + ", " +
                shown(twins[1]) + "); name the one to restore exactly";
        return std::nullopt;
    }
    if (twins.size() == 1) return state::join(file.folder, twins[0]);
    // No file matches, so it is gone, and the history supplies the name with the case it was kept
    // in. Without a history the typed name goes on, for restore to look up.
    const std::string kept = store.history_name(file.folder, file.name);
    return kept.empty() ? exact : state::join(file.folder, kept);
}

// Writes the version over `target` as a save does: a temporary beside it,
// flushed and renamed over the name, so the file is whole or as it was.
// Holes stay holes; the file keeps its mode.
bool put_back(const std::string& version, const std::string& target, std::string& error) {
    struct stat existing {};
    // lstat looks at the name itself. The rename would replace a link and not the file it points
    // to, so a link is refused like a folder or a device; a name that is not there yet passes.
    const bool there = ::lstat(target.c_str(), &existing) == 0;
    if (there && !S_ISREG(existing.st_mode)) {
        error = "is not a regular file";
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; fstat then turns
    // it down. Checking the open descriptor, not the path, makes sure that what was checked is
    // what gets copied.
    const int from = ::open(version.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (from < 0 || ::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read the version: " + std::string(from < 0 ? std::strerror(errno) : "not a plain file");
        if (from >= 0) ::close(from);
        return false;
    }
    files::WriteOptions options;
    // The mask drops the file type and keeps the permissions with the setuid, setgid and sticky
    // bits: 0100640 becomes 0640.
    options.mode = there ? existing.st_mode & 07777 : files::usual_mode();
    // The lambda reads from `from`, so that descriptor has to stay open until this call returns.
    const files::WriteResult written = files::write_atomically(
        target, [&](int to) { return files::copy_keeping_holes(from, to, info.st_size); }, options);
    ::close(from);
    if (!written.ok()) {
        error = std::strerror(written.error);
        return false;
    }
    return true;
}

// Nothing is written until a version is chosen and found to differ from the target. From then on
// the order is fixed: keep what is there, replace it, then withdraw the new backup if the write
// failed or settle it if the write went through.
int restore(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "restore takes one file (see --help)", kExitTrouble);
    if (args.positional[0] == "-") return fail(err, "restore needs a file's name, not - (see --help)", kExitTrouble);
    std::optional<long> wanted;
    if (auto text = args.value("--version")) {
        // Text that is no number in this range is a usage mistake; a number the file has no
        // version for is reported further down, once the versions are known.
        wanted = parse_number(*text, 1, 999999);
        if (!wanted) return fail(err, "--version needs a version number, not \"" + shown(*text) + "\"", kExitTrouble);
    }
    const std::string path = shown(args.positional[0]);
    std::string error;
    const std::optional<std::string> root = backup_root(args, error);
    if (!root) return fail(err, error);
    const std::optional<GameFile> file = game_file(args.positional[0], error);
    if (!file) return fail(err, path + ": " + error);
    const state::BackupStore store(*root);
    const std::optional<std::string> target = restore_target(store, *file, error);
    if (!target) return fail(err, path + ": " + error);
    // The target's name is used from here on, not the typed one: with MAP.SEN on disk and
    // "map.sen" typed, the versions are looked up, kept and reported under MAP.SEN.
    const std::string target_name = fs::path(*target).filename().string();
    const std::vector<state::BackupVersion> versions = store.versions(file->folder, target_name);
    if (versions.empty()) return fail(err, path + ": no backups (in " + shown(*root) + ")");
    const state::BackupVersion* chosen = &versions.front();
    if (wanted) {
        // Cleared so that a number that is not found is noticed; otherwise the newest version
        // would be restored in its place.
        chosen = nullptr;
        for (const state::BackupVersion& v : versions)
            if (v.number == *wanted) chosen = &v;
        // The list is newest first, so back() has the lowest number: with 9, 8 and 7 kept, asking
        // for 3 reports "versions 7 to 9".
        if (!chosen) {
            return fail(err, path + ": no version " + std::to_string(*wanted) + " (it has versions " +
                                 std::to_string(versions.back().number) + " to " +
                                 std::to_string(versions.front().number) + "; see drevin backups " + path + ")");
        }
    }
    // Comes before keep, so repeating a restore adds no backup and leaves the file untouched.
    if (state::same_contents(*target, chosen->path)) {
        out << shown(*target) << " already holds version " << chosen->number << "\n";
        return kExitOk;
    }
    // What the file holds now becomes a backup first: a restore never loses
    // anything, and never pushes an older version out.
    const state::Kept kept =
        store.keep(file->folder, target_name, error, state::KeepFor::Restore, state::LinkRule::RenamedOrGone);
    if (!kept) return fail(err, shown(*target) + ": cannot keep what it holds now, so nothing was restored: " + error);
    if (!put_back(chosen->path, *target, error)) {
        // The write is whole or not at all, so the file still holds what was just kept and the new
        // backup would only repeat it.
        state::BackupStore::withdraw(kept);
        return fail(err, shown(*target) + ": cannot write: " + error);
    }
    state::BackupStore::settle(kept);
    out << "restored " << shown(*target) << " from version " << chosen->number << " (" << local_time(chosen->saved_ms)
        << ", " << chosen->size << " bytes)";
    const std::vector<state::BackupVersion> after = store.versions(file->folder, target_name);
    // A higher newest number than before shows that keep added a version: with 5 before and 6 now,
    // the line ends by naming version 6. If the number has not grown, the note is left out.
    if (!after.empty() && after.front().number > versions.front().number)
        out << "; what it held is version " << after.front().number;
    out << "\n";
    return kExitOk;
}

int list_sessions(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (!args.positional.empty()) return fail(err, "sessions takes no file (see --help)", kExitTrouble);
    std::string error;
    const std::optional<std::string> folder = state::default_session_folder(error);
    if (!folder) return fail(err, error);
    const std::vector<state::SessionInfo> sessions = state::list_sessions(*folder);
    auto seconds = [](const state::SessionInfo& s) {
        char text[32];
        // Both users test length_s first, so the 0 never stands for an unknown length: the text
        // shows "?" and the JSON null.
        std::snprintf(text, sizeof text, "%.1f", s.length_s.value_or(0));
        return std::string(text);
    };
    auto length = [&](const state::SessionInfo& s) { return s.length_s ? seconds(s) + " s" : std::string("?"); };
    auto ended = [](const state::SessionInfo& s) {
        // The first thing known wins: a reason hides the exit status, and "running" or "cut off"
        // appears only when both are missing. A session with no reason and status 0 that was
        // resumed reads "exit 0, resumed".
        std::string how = !s.reason.empty() ? s.reason
                          : s.status        ? "exit " + std::to_string(*s.status)
                                            : std::string(s.running ? "running" : "cut off");
        return s.resumed ? how + ", resumed" : how;
    };
    if (args.has("--json")) {
        out << "[";
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const state::SessionInfo& s = sessions[i];
            // The number is only the place in this listing, counted from 1, and can shift as
            // sessions come and go; the id beside it is the one to hold on to.
            out << (i ? "," : "") << "\n  {\"number\": " << i + 1 << ", \"id\": " << json_string(s.id)
                << ", \"program\": " << json_string(s.program) << ", \"folder\": " << json_string(s.folder)
                << ", \"started\": " << json_string(s.started)
                << ", \"length_s\": " << (s.length_s ? seconds(s) : "null")
                << ", \"exit_status\": " << (s.status ? std::to_string(*s.status) : "null")
                << ", \"ended_because\": " << (s.reason.empty() ? "null" : json_string(s.reason))
                << ", \"running\": " << (s.running ? "true" : "false")
                << ", \"resumed\": " << (s.resumed ? "true" : "false") << ", \"journal\": " << json_string(s.path)
                << "}";
        }
        out << (sessions.empty() ? "]\n" : "\n]\n");
        return kExitOk;
    }
    if (sessions.empty()) {
        out << "no sessions (in " << shown(*folder) << ")\n";
        return kExitOk;
    }
    out << "sessions, newest first (in " << shown(*folder) << "):\n";
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const state::SessionInfo& s = sessions[i];
        out << i + 1 << "  " << s.id << "  " << shown(s.started) << "  " << shown(s.program) << "  " << length(s)
            << "  " << ended(s) << "  " << shown(s.folder) << "\n    " << shown(s.path) << "\n";
    }
    return kExitOk;
}

int run_command(std::span<const std::string> words, const std::string& name, const char* usage,
                const std::set<std::string>& valued, const std::set<std::string>& flags,
                int (*run)(const Arguments&, std::ostream&, std::ostream&), std::ostream& out, std::ostream& err) {
    const Arguments args = parse_arguments(words, valued, flags);
    // Looked at before the parse error and before the handler counts its files, so "drevin restore
    // --help" prints the usage although no file is named.
    if (args.has("--help")) {
        out << "usage: " << usage << "\n";
        return kExitOk;
    }
    if (!args.error.empty()) return fail(err, name + ": " + args.error + " (see --help)", kExitTrouble);
    return run(args, out, err);
}

}  // namespace

int run_backups(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    // The first set holds the options that take the next word as their value, the second those
    // that stand alone. Swapped, --json would swallow the file's name.
    return run_command(words, "backups", kBackupsUsage, {"--backups"}, {"--json"}, list_backups, out, err);
}

int run_restore(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return run_command(words, "restore", kRestoreUsage, {"--backups", "--version"}, {}, restore, out, err);
}

int run_sessions(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    // resume and drop count only as the first word, and what follows goes on unparsed, since they
    // take options that sessions does not know. In "sessions --json drop" the word is a stray
    // argument, which list_sessions refuses.
    if (!words.empty() && words[0] == "resume") return run_resume(words.subspan(1), out, err);
    if (!words.empty() && words[0] == "drop") return run_drop(words.subspan(1), out, err);
    return run_command(words, "sessions", kSessionsUsage, {}, {"--json"}, list_sessions, out, err);
}

}  // namespace tools
