/*
 * Rebuilds the folder of a cut-off session, replays the session there and hands it to the user; it
 * also drops journals no longer wanted. resume picks a journal with choose_journal, checks what it
 * says, settles where it may write with new_folder and option_file_problem, and lets build_folder
 * fill a temporary folder that takes its final name once whole. Those checks come before the
 * build, so a refusal there leaves no folder behind. The process then becomes the program through
 * execv. drop shares find_session, so ids and numbers mean the same to both commands.
 */
#include "tools/resume_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "files/atomic_write.h"
#include "files/temp_files.h"
#include "formats/ascii_case.h"
#include "formats/dos_name.h"
#include "formats/folder_files.h"
#include "state/backup_store.h"
#include "state/folder_record.h"
#include "state/private_files.h"
#include "state/session_journal.h"
#include "state/state_folder.h"
#include "tools/json.h"
#include "tools/resume_journal.h"
#include "tools/tool_io.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr const char* kResumeUsage =
    "drevin sessions resume [ID|N] [NEW_FOLDER] [--backups DIR] [--until STEP]\n"
    "                       [--headless [--dump FILE]] [--log FILE] [--no-start]\n"
    "  Gets the work of a session back (by its id or its number in drevin sessions,\n"
    "  or a journal file; default: the newest session that was cut off and is not\n"
    "  resumed yet): builds NEW_FOLDER (default: beside the game folder,\n"
    "  GAME.resumed-ID) as the game folder was when the session began, from the\n"
    "  files still unchanged and the backups, with their modes, then starts the\n"
    "  program there in the window, replaying the session at once up to before\n"
    "  its last step (the key, click or close that ended it); then it is yours:\n"
    "  save what you want, and put it back with drevin put NEW_FOLDER, which keeps\n"
    "  the game folder's old files in the backups as a save does. A step is a key\n"
    "  press, a click or drag, a move of the pointer or the window's close.\n"
    "  --until STEP   replay up to before step STEP instead (STEPS + 1: all of it)\n"
    "  --headless     replay unseen and end as a headless run does (status 3 when\n"
    "                 the steps ran out), writing the screen to --dump FILE\n"
    "  --no-start     build the folder and the cut journal, and say how to start it\n"
    "  The program is drevin's own build's: its build tree, beside drevin, the\n"
    "  install prefix, then PATH. The game folder and any folder already there\n"
    "  are never written to; a file whose bytes are not found anywhere stops it\n"
    "  with nothing built; --dump and --log never name a file of either folder.";

constexpr const char* kScriptName = kResumeScriptName;
constexpr std::uint64_t kLargestJournal = 256 * 1024 * 1024;

// Closes the descriptor on every way out of a function and leaves the -1 of a failed open alone. A
// copy would close the same number twice, so each stays where it was made.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Names from the journal and the command line, quoted as every name drevin prints.
std::string shown(const std::string& text) { return terminal_text(text); }

// At most six digits, so strtol in find_session cannot overflow: the largest number is 999999.
bool is_number(const std::string& text) {
    return !text.empty() && text.size() < 7 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Six lower-case letters and no digits, so no word is both an id and a number. choose_journal
// takes such a word for a session first, so a journal file called abcdef has to be given as
// ./abcdef.
bool is_id(const std::string& text) {
    return text.size() == 6 && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

// A session as drevin sessions lists it, by its id or its number; nothing,
// with `error` set, when the word names none (or two, by a shared id).
std::optional<std::size_t> find_session(const std::vector<state::SessionInfo>& sessions, const std::string& word,
                                        const std::string& folder, std::string& error) {
    // Numbers count from 1 as the listing shows them: "3" is index 2. "0" or a number past the end
    // falls through to the error below.
    if (is_number(word)) {
        const long n = std::strtol(word.c_str(), nullptr, 10);
        if (n >= 1 && static_cast<std::size_t>(n) <= sessions.size()) return static_cast<std::size_t>(n) - 1;
    } else if (is_id(word)) {
        // All matches are gathered instead of stopping at the first, so that a shared id is
        // refused and not settled by the order of the list.
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < sessions.size(); ++i)
            if (sessions[i].id == word) found.push_back(i);
        if (found.size() == 1) return found[0];
        if (found.size() > 1) {
            error = "the id " + word + " is that of " + std::to_string(found.size()) +
                    " sessions; give its number in drevin sessions instead";
            return std::nullopt;
        }
    }
    error = "no session " + shown(word) + " (drevin sessions lists " + std::to_string(sessions.size()) + ", in " +
            shown(folder) + "); give an id or a number it shows";
    return std::nullopt;
}

// The session's journal: the newest session cut off and not resumed yet,
// one of drevin sessions by its id or number, or a journal's file.
struct ChosenJournal {
    std::string path, id;
    // The place in the listing, counted from 1. Like `session`, it is empty for a journal given as
    // a file.
    std::optional<long> number;
    std::optional<state::SessionInfo> session;  // as drevin sessions lists it
};

std::optional<ChosenJournal> choose_journal(const std::optional<std::string>& word, std::string& error) {
    // A word that has the form of neither an id nor a number can only be a path, so the session
    // folder is not consulted for it.
    if (word && !is_number(*word) && !is_id(*word)) {
        std::error_code ec;
        if (!fs::is_regular_file(*word, ec)) {
            error = "no session " + shown(*word) + ": give its id or number in drevin sessions, or a journal's file";
            return std::nullopt;
        }
        const fs::path path = fs::absolute(*word).lexically_normal();
        // The id comes from the file's name, since there is no listing to take it from; new_folder
        // needs it for the default folder name.
        return ChosenJournal{path.string(), state::session_id(path.filename().string()), std::nullopt, std::nullopt};
    }
    const std::optional<std::string> folder = state::default_session_folder(error);
    if (!folder) return std::nullopt;
    const std::vector<state::SessionInfo> sessions = state::list_sessions(*folder);
    std::optional<std::size_t> index;
    if (word) {
        index = find_session(sessions, *word, *folder, error);
    } else {
        // Stops at the first match, so the order of list_sessions decides which session counts as
        // the newest.
        for (std::size_t i = 0; i < sessions.size() && !index; ++i)
            if (sessions[i].cut_off() && !sessions[i].resumed) index = i;
        if (!index)
            error = "no session was cut off and is still to be resumed (drevin sessions lists " +
                    std::to_string(sessions.size()) + ", in " + shown(*folder) +
                    "); name the one to resume: drevin sessions resume ID";
    }
    if (!index) return std::nullopt;
    const state::SessionInfo& session = sessions[*index];
    return ChosenJournal{session.path, session.id, static_cast<long>(*index + 1), session};
}

// --------------------------------------------------------- the folder ----

// Copies `from` into the open file `to` while hashing it; true when the
// bytes are the recorded ones. `to` is emptied first.
bool copy_if_recorded(const std::string& from, int to, const state::RecordedFile& file) {
    // O_NONBLOCK keeps the open from hanging on a pipe; the test for a regular file follows on the
    // open descriptor.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const FdCloser closer{in};
    struct stat info {};
    // A wrong size already proves other contents, so a changed file is turned away without being
    // read.
    if (in < 0 || ::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != file.size) {
        return false;
    }
    // place_file tries several sources on one descriptor, and a failed one may have left bytes
    // behind. Both calls are needed: truncating does not move the write position, and writing on
    // from the old one would leave a gap of zeros at the front.
    if (::ftruncate(to, 0) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return false;
    std::uint64_t hash = state::kFnvStart, size = 0;
    std::vector<unsigned char> chunk(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        // A read broken off by a signal has lost nothing and is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        hash = state::fnv1a_64(hash, chunk.data(), static_cast<std::size_t>(n));
        size += static_cast<std::uint64_t>(n);
        // A write may take only part of the chunk: if 40000 of 65536 bytes go out, the next round
        // writes the other 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t wrote = ::write(to, chunk.data() + done, static_cast<std::size_t>(n - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += wrote;
        }
    }
    // The size is compared again because the file can change between fstat and the last read. The
    // hash was taken over the very bytes written, so a match speaks for the copy and not just for
    // the source.
    return size == file.size && hash == file.hash;
}

// Where a file's bytes came from.
enum class Source { Folder, Backup, Empty };

// The permissions the file had when the session began; a journal too old
// to say takes the game folder's file's own, else a new file's. Never a
// set-user or set-group bit.
mode_t mode_of(const state::RecordedFile& file, const std::string& game_folder) {
    if (file.mode) return static_cast<mode_t>(*file.mode) & 0777;
    struct stat info {};
    if (::stat(state::join(game_folder, file.name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 0777;
    return files::usual_mode();
}

// Writes the recorded file into `build` from the game folder when it is
// unchanged there, else from a backup that holds its bytes, with the mode
// it had. Nothing, with `error` set, when its bytes are found nowhere or
// cannot be written.
std::optional<Source> place_file(const std::string& build, const std::string& game_folder,
                                 const state::BackupStore& store, const state::RecordedFile& file, std::string& error) {
    const std::string target = state::join(build, file.name);
    // O_EXCL makes a second file of the same name fail instead of overwriting the first. The file
    // stays private to its owner until its bytes are complete and fchmod below gives it the
    // recorded mode.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const FdCloser closer{out};
    if (out < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!file.hash) {
        error = "it could not be read when the session began";
        return std::nullopt;
    }
    std::optional<Source> found;
    // With no bytes to fold in, the hash keeps its starting value. The file just created is
    // already correct, so an empty file needs neither the game folder nor a backup.
    if (file.size == 0 && *file.hash == state::kFnvStart) {
        found = Source::Empty;
    } else if (copy_if_recorded(state::join(game_folder, file.name), out, file)) {
        found = Source::Folder;
    } else {
        // The first version whose bytes match is enough, since equal size and hash stand for equal
        // contents. Comparing sizes first saves opening the others.
        for (const state::BackupVersion& version : store.versions(game_folder, file.name)) {
            if (version.size == file.size && copy_if_recorded(version.path, out, file)) {
                found = Source::Backup;
                break;
            }
        }
    }
    if (!found) {
        error = "its bytes are neither in the game folder nor in the backups";
        return std::nullopt;
    }
    // fchmod sets the mode exactly, while a mode given to open would be cut by the umask. The
    // fsync puts the bytes on disk before build_folder gives the folder its final name.
    if (::fchmod(out, mode_of(file, game_folder)) != 0 || ::fsync(out) != 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return found;
}

// ".NAME.building-XXXXXX": a folder that a resume fills before it takes
// its name NAME.
constexpr std::string_view kBuildingMark = ".building-";

// Must accept the names that build_folder makes, because what it accepts is open to removal as a
// leftover. The tail is 10 characters of mark and 6 random ones, and a dot and at least one
// character of name stand before it, so the shortest match has 18. ".GAME.building-a1B2c3" passes;
// "GAME.building-a1B2c3" lacks the dot and does not.
bool is_building_folder(std::string_view entry) {
    constexpr std::size_t kRandomPart = 6;
    const std::size_t tail = kBuildingMark.size() + kRandomPart;
    if (entry.size() < 2 + tail || entry[0] != '.') return false;
    if (entry.substr(entry.size() - tail, kBuildingMark.size()) != kBuildingMark) return false;
    return std::all_of(entry.end() - kRandomPart, entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The files the program can see in `folder`, in the folder's own order.
std::vector<std::string> names_in_order(const std::string& folder) {
    // A folder that cannot be read gives an empty list. build_folder then sees another order than
    // the recorded one, which leads to a note and not to a failure.
    std::string ignored;
    std::vector<std::string> names;
    if (auto files = state::record_folder(folder, ignored))
        for (const state::RecordedFile& file : *files) names.push_back(file.name);
    return names;
}

// What resume tells the user about the build: how many files came from where, and whether the new
// folder lists them in the recorded order.
struct Built {
    int from_folder = 0, from_backups = 0, empty = 0;
    bool same_order = true;
};

// Builds the folder beside its final place and gives it its name only when
// whole, so a failure leaves nothing; never over a folder that is there.
std::optional<Built> build_folder(const std::string& target, const std::string& game_folder,
                                  const state::BackupStore& store, const std::vector<state::RecordedFile>& files,
                                  const std::string& script, std::string& error) {
    const fs::path place(target);
    // What a resume that was killed left half built goes first; a live
    // resume's folder is locked and stays.
    files::remove_stale_folders(place.parent_path().string(), is_building_folder);
    // Made in the same parent as the final place, so that taking the name is a plain rename within
    // one folder. For /g/GAME.resumed-abcdef the pattern is
    // /g/.GAME.resumed-abcdef.building-XXXXXX, the form is_building_folder looks for.
    files::LockedTemporaryFolder building(
        (place.parent_path() / ("." + place.filename().string() + std::string(kBuildingMark) + "XXXXXX")).string());
    if (!building.ok()) {
        error = "cannot create a folder in " + place.parent_path().string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string& build = building.path();
    Built built;
    std::vector<std::string> missing;
    // One missing file already spoils the build, but the loop goes on so that the error can name
    // all of them at once.
    for (const state::RecordedFile& file : files) {
        std::string why;
        const std::optional<Source> source = place_file(build, game_folder, store, file, why);
        if (!source) {
            missing.push_back(shown(file.name) + " (" + std::to_string(file.size) + " bytes: " + why + ")");
            continue;
        }
        // The nested choice yields the counter itself, and the ++ in front raises whichever one
        // was picked.
        ++(*source == Source::Folder   ? built.from_folder
           : *source == Source::Backup ? built.from_backups
                                       : built.empty);
    }
    bool exists = false;
    if (missing.empty() &&
        !state::write_new_private_file(build, kScriptName, std::as_bytes(std::span(script)), error, exists)) {
        return std::nullopt;
    }
    if (!missing.empty()) {
        error = "the session's folder cannot be built again, so nothing was built: ";
        for (std::size_t i = 0; i < missing.size(); ++i) error += (i ? "; " : "") + missing[i];
        return std::nullopt;
    }
    std::vector<std::string> order;
    for (const state::RecordedFile& file : files) order.push_back(file.name);
    // Compares the order in which the folder really lists its files with the journal's order,
    // because a replayed session may have picked a file by its place in a list.
    built.same_order = names_in_order(build) == order;
    ::chmod(build.c_str(), 0777 & ~files::current_umask());
    // The folder is synced before it takes its name and its parent afterwards, so that the final
    // name is not on disk ahead of the entries it should hold.
    files::sync_folder(build);
    if (!building.rename_to(target)) {
        error = "cannot create " + target + ": " + std::strerror(errno);
        return std::nullopt;
    }
    files::sync_folder(place.parent_path().string());
    return built;
}

// The new folder: the one named, else GAME.resumed-ID beside the game
// folder (the first of GAME.resumed-ID, GAME.resumed-ID-2, ... not there yet).
std::optional<std::string> new_folder(const Arguments& args, const std::string& game_folder,
                                      const ChosenJournal& chosen, std::string& error) {
    // lstat makes a link count as taken even when it leads nowhere, so resume does not build under
    // a name that is in use.
    auto there = [](const fs::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    };
    fs::path target;
    if (args.positional.size() > 1) {
        target = fs::absolute(args.positional[1]).lexically_normal();
        // "new/" normalises to a path with an empty last part; its parent is the folder meant, and
        // rename and filename() need that form.
        if (!target.has_filename()) target = target.parent_path();
        if (there(target)) {
            error = target.string() + " is there already: resume builds a new folder, never over one";
            return std::nullopt;
        }
    } else {
        const fs::path game = fs::path(game_folder).lexically_normal();
        // The same care for a trailing slash: /g/GAME/ and /g/GAME both give the stem
        // GAME.resumed-abcdef for the id abcdef.
        const std::string stem =
            (game.has_filename() ? game : game.parent_path()).filename().string() + ".resumed-" + chosen.id;
        const fs::path beside = (game.has_filename() ? game : game.parent_path()).parent_path();
        // Tries the plain stem, then -2, -3 and so on up to -99, and stops at the first name that
        // is free. If the last one tried is taken too, the check below gives up.
        for (int attempt = 1; attempt < 100 && (target.empty() || there(target)); ++attempt)
            target = beside / (attempt == 1 ? stem : stem + "-" + std::to_string(attempt));
        if (there(target)) {
            error = "every name from " + stem + " on is taken in " + beside.string() + "; name a new folder";
            return std::nullopt;
        }
    }
    std::error_code ec;
    const fs::path parent = target.parent_path();
    if (!fs::is_directory(parent, ec)) {
        error = "no folder " + parent.string() + " to build " + target.filename().string() + " in";
        return std::nullopt;
    }
    // The target does not exist yet, so its parent is resolved and the name added. An existing
    // target was turned away above, so this mostly matters when the game folder itself is gone:
    // the new folder must not take its place, even by way of a link in the path.
    const fs::path real_target = fs::canonical(parent, ec) / target.filename();
    const fs::path real_game = fs::weakly_canonical(game_folder, ec);
    if (target == fs::path(game_folder).lexically_normal() || real_target == real_game) {
        error = "resume never builds over the game folder; name a new folder";
        return std::nullopt;
    }
    return target.string();
}

// ---------------------------------------------------------- starting ----

bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The execute permission alone would let folders through, since on them it means the right to
// enter; hence the test for a regular file.
bool runnable(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Where the programs of drevin's own build are, in the order they are
// tried: its build tree (drevin is BUILD/tools/drevin there, the editors
// BUILD/NAME/NAME), beside drevin (an installed bin folder), the install
// prefix it was built for, then PATH's absolute folders other than the
// current one. Never the game folder or the new one: nothing from a game
// folder runs.
std::vector<fs::path> program_places(const std::string& program, const std::string& game_folder,
                                     const std::string& target) {
    std::vector<fs::path> places;
    std::error_code ec;
    const fs::path own = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path build = own.parent_path().parent_path();
        if (fs::is_regular_file(build / "CMakeCache.txt", ec)) places.push_back(build / program / program);
        places.push_back(own.parent_path() / program);
    }
    places.push_back(fs::path(DREVIN_INSTALL_BINDIR) / program);
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    // Takes PATH apart at the colons. A shell reads an empty entry as the current folder; here it
    // is not an absolute path, so it is passed over like any relative one.
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path folder(std::string(rest.substr(0, colon)));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (folder.is_absolute() && !same_folder(folder, ".")) places.push_back(folder / program);
    }
    // The filter runs over the finished list, so it covers the build tree, the install folder and
    // PATH alike. By now the new folder exists, so same_folder can recognise it.
    std::vector<fs::path> allowed;
    for (const fs::path& place : places) {
        const fs::path folder = place.parent_path();
        if (!same_folder(folder, game_folder) && !same_folder(folder, target)) allowed.push_back(place);
    }
    return allowed;
}

std::optional<std::string> find_program(const std::vector<fs::path>& places) {
    for (const fs::path& place : places)
        if (runnable(place)) return place.string();
    return std::nullopt;
}

// Joins words into a line that can be pasted into a shell. A word of plain characters stays as it
// is; others go in single quotes, with each quote inside written as '\'': it's becomes 'it'\''s'.
// An empty word becomes '' so that it is not lost.
std::string command_text(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        const bool plain =
            word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=") ==
            std::string::npos;
        std::string quoted = "'";
        for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += (text.empty() ? "" : " ") + (plain && !word.empty() ? word : quoted + "'");
    }
    return text;
}

// Whether `path` names one of `names` in `folder` (in any case of its DOS
// name), or, through a link of either kind, a file of the game folder: a
// file that --dump or --log would replace.
bool names_folder_file(const std::string& path, const fs::path& folder, const std::vector<std::string>& names) {
    const fs::path given = fs::absolute(path).lexically_normal();
    std::error_code ec;
    // The folder to build is not there yet when this is asked, and same_folder cannot match what
    // does not exist. Comparing the written paths finds that case.
    const bool in_folder = given.parent_path() == folder.lexically_normal() || same_folder(given.parent_path(), folder);
    if (in_folder && std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return formats::same_ignoring_case(name, given.filename().string());
        })) {
        return true;
    }
    struct stat target {};
    // From here on only links matter, and a path that leads to nothing is no link to any of the
    // files.
    if (::stat(given.c_str(), &target) != 0) return false;
    for (const std::string& name : names) {
        struct stat info {};
        // The same device and inode mean the same file. lstat looks at the entry itself, which
        // finds hard links and links that point at it; the stat below follows the entry, for one
        // that is a link to the file given.
        if (::lstat((folder / name).c_str(), &info) == 0 && info.st_dev == target.st_dev &&
            info.st_ino == target.st_ino)
            return true;
        if (::stat((folder / name).c_str(), &info) == 0 && info.st_dev == target.st_dev && info.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// The first of --dump and --log that names a game file of the game folder
// or a file of the folder to be built, as one line; nothing when neither
// does.
std::optional<std::string> option_file_problem(const Arguments& args, const std::string& game_folder,
                                               const std::string& target,
                                               const std::vector<state::RecordedFile>& recorded) {
    std::vector<std::string> in_game, in_target;
    // Of the game folder, the game's own files (as a run's options); of the
    // folder it builds, every file it rebuilds.
    for (const std::string& name : state::folder_entries(game_folder))
        if (formats::is_dos_name(name) && formats::known_kind(name)) in_game.push_back(name);
    // Taken from the journal, because the folder that will hold these files has not been built
    // yet.
    for (const state::RecordedFile& file : recorded) in_target.push_back(file.name);
    for (const char* option : {"--dump", "--log"}) {
        const std::optional<std::string> file = args.value(option);
        if (!file) continue;
        const bool game = names_folder_file(*file, game_folder, in_game);
        if (game || names_folder_file(*file, target, in_target))
            return "sessions resume: " + std::string(option) + " \"" + shown(*file) + "\" is a file of " +
                   (game ? "the game folder " + shown(game_folder) : "the folder it builds, " + shown(target)) +
                   ", which it would replace; name another file";
    }
    return std::nullopt;
}

// Returns when something is refused, fails or is not to be started. Otherwise execv turns this
// process into the program, and the exit status is then the program's.
int resume(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() > 2)
        return fail(err, "sessions resume takes a session's id or number and at most a new folder (see --help)",
                    kExitTrouble);
    if (args.has("--dump") && !args.has("--headless"))
        return fail(err, "sessions resume: --dump goes with --headless (see --help)", kExitTrouble);
    std::string error;
    const std::optional<ChosenJournal> chosen =
        choose_journal(args.positional.empty() ? std::nullopt : std::optional(args.positional[0]), error);
    // A word that is neither an id, a number nor a file is a slip of the command line.
    std::error_code ec;
    const bool slip = !args.positional.empty() && !is_number(args.positional[0]) && !is_id(args.positional[0]) &&
                      !fs::is_regular_file(args.positional[0], ec);
    if (!chosen) return fail(err, error, slip ? kExitTrouble : kExitBadFile);
    const auto bytes = state::read_regular_file(chosen->path, kLargestJournal, error);
    if (!bytes) return fail(err, "cannot read the journal " + chosen->path + ": " + error);
    const ResumeJournal journal =
        read_resume_journal(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const std::string what = "session " + chosen->id + " (" + chosen->path + ")";
    // Without a word the journal came from the listing, so `number` and `session` are both set and
    // may be read here.
    if (args.positional.empty())
        err << "drevin: resuming session " << chosen->id << " (number " << *chosen->number << ", "
            << shown(chosen->session->program) << " in " << shown(chosen->session->folder) << ", started "
            << shown(chosen->session->started) << "), the newest that was cut off\n";

    // The name later becomes part of the paths tried and the command that is started, so only
    // these two pass.
    if (journal.program != "tavorin" && journal.program != "kolvane")
        return fail(err, what + " is no session of tavorin or kolvane: program \"" + shown(journal.program) + "\"");
    // A relative folder would be taken from wherever drevin happens to run now, not from where the
    // session ran.
    if (journal.folder.empty() || journal.folder.front() != '/') return fail(err, what + " names no game folder");
    if (!journal.files) return fail(err, what + ": " + journal.files_error + "; it cannot be resumed");
    // The names are joined to the new folder's path, so they are checked before anything is
    // written. A repeated name would otherwise fail in place_file on a file that exists, after
    // part of the folder was built.
    std::set<std::string> names;
    for (const state::RecordedFile& file : *journal.files) {
        if (!formats::is_dos_name(file.name) || file.name.front() == '.')
            return fail(err, what + " names \"" + shown(file.name) +
                                 "\" among its folder's files, which is no DOS name; nothing was built");
        if (!names.insert(file.name).second)
            return fail(err, what + " names \"" + shown(file.name) + "\" twice among its folder's files");
    }
    const std::size_t steps = journal.step_starts.size();
    if (steps == 0) return fail(err, what + " has no step to replay");
    // `until` is the first step not replayed. With 10 steps the default of 10 replays 1 to 9 and
    // leaves out the one that ended the session; --until 11 replays all 10.
    std::size_t until = steps;
    if (auto text = args.value("--until")) {
        const auto wanted = parse_number(*text, 1, static_cast<long>(steps) + 1);
        if (!wanted)
            return fail(err, "--until needs a step from 1 to " + std::to_string(steps + 1) + ", not \"" + *text + "\"",
                        kExitTrouble);
        until = static_cast<std::size_t>(*wanted);
    }

    const std::optional<std::string> target = new_folder(args, journal.folder, *chosen, error);
    if (!target) return fail(err, error);
    if (const std::optional<std::string> problem = option_file_problem(args, journal.folder, *target, *journal.files))
        return fail(err, *problem, kExitTrouble);
    std::optional<std::string> root;
    if (auto dir = args.value("--backups")) {
        root = fs::absolute(*dir).lexically_normal().string();
    } else {
        root = state::default_backup_folder(error);
    }
    if (!root) return fail(err, error);
    const std::string replayed = until > steps
                                     ? "all " + std::to_string(steps) + " steps"
                                     : "steps 1 to " + std::to_string(until - 1) + " of " + std::to_string(steps) +
                                           ", up to before step " + std::to_string(until);
    // The line naming the game folder goes in front of the steps, and drevin put later reads it
    // back through game_folder_of to learn where the files belong.
    const std::string script =
        game_folder_line(journal.folder) + "\n" +
        cut_script(journal, until, "session " + chosen->path + " replayed: " + replayed + ", from " + journal.folder);
    // The first step that writes anything. Once it succeeds the folder stays, even if the program
    // is not found or does not start, so the user can go on by hand.
    const std::optional<Built> built =
        build_folder(*target, journal.folder, state::BackupStore(*root), *journal.files, script, error);
    if (!built) return fail(err, error);

    out << "rebuilt " << shown(*target) << " as " << shown(journal.folder) << " was when " << journal.program
        << "'s session began (" << shown(journal.started) << "): " << journal.files->size() << " files, "
        << built->from_folder << " unchanged in the folder, " << built->from_backups << " from the backups";
    if (built->empty) out << ", " << built->empty << " empty";
    out << "\n";
    if (!built->same_order)
        out << "note: this folder lists its files in another order than the game folder did; a session that picked "
               "a file by its place in a list may replay differently\n";
    out << "replaying " << replayed << "\n";

    // The script is given by its bare name because the process enters the new folder before it
    // starts the program.
    std::vector<std::string> command{journal.program, "--script", kScriptName};
    // The window replays on the virtual clock up to the cut, then is the
    // person's in real time.
    command.emplace_back(args.has("--headless") ? "--headless" : "--fast-replay");
    for (const char* option : {"--dump", "--log"}) {
        if (auto file = args.value(option)) {
            command.emplace_back(option);
            // Made absolute for the opposite reason: the user's relative path is meant from the
            // folder drevin was called in.
            command.push_back(fs::absolute(*file).lexically_normal().string());
        }
    }
    const std::vector<fs::path> places = program_places(journal.program, journal.folder, *target);
    const std::optional<std::string> program = find_program(places);
    if (program) command[0] = *program;
    // With no program, or when asked not to start it, the command is printed instead. Until one is
    // found command[0] is the bare program name, which a shell would look up on PATH.
    if (!program || args.has("--no-start")) {
        const bool asked = args.has("--no-start");
        if (!asked) {
            err << "drevin: no " << journal.program << " to start: none in";
            for (std::size_t i = 0; i < places.size() && i < 3; ++i)
                err << (i ? ", " : " ") << shown(places[i].parent_path().string());
            err << (places.size() > 3 ? " or on PATH" : "") << "; build it (./run " << journal.program
                << " in the checkout builds it) or put it on PATH, then start it in the new folder:\n";
            if (!places.empty() && places.size() > 3) command[0] = places[0].string();
        }
        out << "to replay it: cd " << command_text({*target}) << " && " << command_text(command) << "\n";
        // For --no-start the printed command is the result asked for; without it, not finding the
        // program is a failure.
        return asked ? kExitOk : kExitTrouble;
    }
    // A headless run gives nobody a window to save from, so it leaves the session listed as still
    // to be resumed. The mark has to be set here, before execv, because none of this code runs
    // afterwards. A failed mark is only reported and does not stop the start.
    if (!args.has("--headless")) {
        out << "then " << journal.program << " is yours: save what you want, then put it back into "
            << shown(journal.folder) << " with: drevin put " << command_text({*target}) << "\n";
        // The work is the person's again: the journal need not be kept for it.
        if (chosen->session && !chosen->session->running && !state::mark_resumed(chosen->path, *target, error))
            err << "drevin: " << error << "; the session stays listed as still to be resumed\n";
    }
    // execv replaces the process image together with its buffers, so text not flushed by now would
    // be lost.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    if (::chdir(target->c_str()) != 0) return fail(err, "cannot enter " + *target + ": " + std::strerror(errno));
    // The pointers lead into the strings of `command`, so command[0] is set first and the strings
    // must not change once they are collected. execv finds the end of the list by the null
    // pointer.
    std::vector<char*> argv;
    command[0] = *program;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv fails, since it does not return on success.
    return fail(err, "cannot start " + *program + ": " + std::strerror(errno), kExitTrouble);
}

constexpr const char* kDropUsage =
    "drevin sessions drop ID|N...\n"
    "  Removes the journals of these sessions (by the id or the number drevin\n"
    "  sessions shows). A session cut off is kept until it is resumed or dropped;\n"
    "  a running session's journal is never removed.";

int drop(const Arguments& args, std::ostream& err) {
    if (args.positional.empty())
        return fail(err, "sessions drop needs a session's id or number (see --help)", kExitTrouble);
    std::string error;
    const std::optional<std::string> folder = state::default_session_folder(error);
    if (!folder) return fail(err, error);
    // Every word is taken against the same listing, so numbers keep their
    // meaning as journals go.
    const std::vector<state::SessionInfo> sessions = state::list_sessions(*folder);
    // A word that fails sets the status but does not stop the loop, so one mistyped id does not
    // keep the other sessions from being dropped.
    int status = kExitOk;
    for (const std::string& word : args.positional) {
        const std::optional<std::size_t> index = find_session(sessions, word, *folder, error);
        if (!index) {
            status = fail(err, error);
            continue;
        }
        const state::SessionInfo& session = sessions[*index];
        // The running program still writes to its journal, so removing the file would lose what a
        // later resume needs.
        if (session.running) {
            status =
                fail(err, "session " + session.id + " still runs; its journal stays (" + shown(session.path) + ")");
            continue;
        }
        // A journal already gone counts as dropped. This also covers one session named twice, by
        // its id and by its number.
        if (::unlink(session.path.c_str()) != 0 && errno != ENOENT) {
            status = fail(err, "cannot remove " + shown(session.path) + ": " + std::strerror(errno));
            continue;
        }
        err << "drevin: dropped session " << session.id << " (" << shown(session.program) << " in "
            << shown(session.folder) << ", started " << shown(session.started) << ")\n";
    }
    return status;
}

}  // namespace

int run_drop(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    const Arguments args = parse_arguments(words, {}, {});
    if (args.has("--help")) {
        out << "usage: " << kDropUsage << "\n";
        return kExitOk;
    }
    if (!args.error.empty()) return fail(err, "sessions drop: " + args.error + " (see --help)", kExitTrouble);
    return drop(args, err);
}

int run_resume(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    // The first list holds the options that take a value, the second the plain switches.
    const Arguments args =
        parse_arguments(words, {"--backups", "--until", "--dump", "--log"}, {"--headless", "--no-start"});
    if (args.has("--help")) {
        out << "usage: " << kResumeUsage << "\n";
        return kExitOk;
    }
    if (!args.error.empty()) return fail(err, "sessions resume: " + args.error + " (see --help)", kExitTrouble);
    return resume(args, out, err);
}

}  // namespace tools
