/*
 * Copies files of a resumed folder back over their namesakes in the game folder, through the
 * safety net's replace_file. put first turns the words into a list of sources, then settles the
 * game folder, from --into or from the cut journal beside the sources, and the backup folder. Only
 * after those checks does it enter the game folder and give the sources one by one to put_one. A
 * source that fails is reported and the rest still go on, with the failure kept in the exit
 * status.
 */
#include "tools/put_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "formats/ascii_case.h"
#include "formats/dos_name.h"
#include "platform/safety_net/safe_folder.h"
#include "state/folder_record.h"
#include "state/private_files.h"
#include "tools/in_place.h"
#include "tools/json.h"
#include "tools/resume_journal.h"
#include "tools/tool_io.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr const char* kPutUsage =
    "drevin put RESUMED_FOLDER|FILE... [--into GAME_FOLDER] [--backups DIR]\n"
    "  Puts what drevin sessions resume gave back into the game folder as the\n"
    "  editors' saves do: what each file it replaces holds goes to the backups\n"
    "  first (drevin backups, drevin restore), then the new file is written whole,\n"
    "  keeping the old one's mode. A folder puts back every file the editors see in\n"
    "  it that differs from the game folder's; FILE only that file. The game\n"
    "  folder is the one the resumed folder was built from, or GAME_FOLDER.\n"
    "  Nothing is removed from the game folder, and a file whose old bytes cannot\n"
    "  be kept is left as it was (unless DREVIN_SAVE_WITHOUT_BACKUP=1).";

std::string shown(const std::string& text) { return terminal_text(text); }

// Compares what the paths lead to, so a link or another spelling of the same folder matches. A
// path that cannot be examined counts as a different folder.
bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// A file to put back: where it is, and the folder resume built it in.
struct Source {
    fs::path path;
    fs::path folder;
};

// The game folder the cut journal of a resumed folder names.
std::optional<std::string> built_from(const fs::path& folder) {
    // The reason for a failed read is dropped: to the caller, a folder without a readable cut
    // journal is simply one that resume did not build.
    std::string ignored;
    const auto script = state::read_regular_file((folder / kResumeScriptName).string(), 1 << 20, ignored);
    if (!script) return std::nullopt;
    return game_folder_of(std::string_view(reinterpret_cast<const char*>(script->data()), script->size()));
}

// The files a word names: every file the editors see in a folder, or one
// file by its DOS name.
bool add_sources(const std::string& word, std::vector<Source>& sources, std::ostream& err) {
    // Made absolute now because put later changes the current folder, and a relative path would
    // then lead somewhere else.
    const fs::path path = fs::absolute(word).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::string error;
        const auto files = state::record_folder(path.string(), error);
        if (!files) {
            fail(err, "cannot read the folder " + shown(path.string()) + ": " + error);
            return false;
        }
        for (const state::RecordedFile& file : *files) sources.push_back({path / file.name, path});
        return true;
    }
    if (!fs::is_regular_file(path, ec)) {
        fail(err, shown(word) + " is neither a file nor a folder that resume built");
        return false;
    }
    if (!formats::is_dos_name(path.filename().string())) {
        fail(err, shown(word) + " has no DOS name, so the editors would never see it in the game folder; rename it");
        return false;
    }
    // The parent folder goes along because built_from looks there for the cut journal.
    sources.push_back({path, path.parent_path()});
    return true;
}

// The entry of the game folder that `name` puts back over: the one of that
// name, else the one DOS would take for it in another case; empty when two
// entries differ from it only in case.
std::string target_name(const fs::path& game, const std::string& name) {
    // lstat, not stat, so that a link whose target is gone still counts as an entry of exactly
    // this name.
    struct stat info {};
    if (::lstat((game / name).c_str(), &info) == 0) return name;
    // With SAVE.DAT and Save.dat in the folder, save.dat has two twins and gets the empty answer;
    // with SAVE.DAT alone it gets SAVE.DAT; with neither it is a new file under its own name.
    std::vector<std::string> twins;
    for (const std::string& entry : state::folder_entries(game.string()))
        if (formats::same_ignoring_case(entry, name)) twins.push_back(entry);
    if (twins.size() > 1) return "";
    return twins.empty() ? name : twins[0];
}

// Runs in the game folder, the current one while it lasts.
class InFolder {
public:
    // Holds the starting folder by descriptor instead of by path, so the way back still works if
    // that folder is renamed meanwhile.
    explicit InFolder(const fs::path& folder) : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // Without a descriptor to return by, the folder is not entered at all.
        entered_ = back_ >= 0 && ::chdir(folder.c_str()) == 0;
    }
    ~InFolder() {
        if (entered_ && ::fchdir(back_) != 0) std::perror("drevin: cannot return to the folder it started in");
        if (back_ >= 0) ::close(back_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool entered() const { return entered_; }

private:
    int back_;
    bool entered_ = false;
};

// One file over its namesake through the safety net; false after saying why.
bool put_one(pc::GameFolder& folder, const Source& source, const fs::path& game, const std::string& root,
             int& unchanged, std::ostream& err) {
    const std::string name = source.path.filename().string();
    const std::string target = target_name(game, name);
    if (target.empty()) {
        fail(err, "cannot put back " + shown(name) + ": the game folder has two files that differ from it only in " +
                      "case; put each by hand with drevin restore");
        return false;
    }
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the S_ISREG test below
    // then turns such a file away.
    const int from = ::open(source.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (from < 0 || ::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(err, "cannot read " + shown(source.path.string()) + ": " +
                      (from < 0 ? std::strerror(errno) : "not a plain file"));
        if (from >= 0) ::close(from);
        return false;
    }
    struct stat old {};
    // stat follows links, so a link to a plain file counts as a file to replace; a folder of that
    // name does not.
    const bool there = ::stat((game / target).c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Equal files are not written, so putting the same folder back twice does not replace them
    // again. The answer is still true, and put takes them off its count at the end.
    if (there && state::same_contents((game / target).string(), source.path.string())) {
        ::close(from);
        ++unchanged;
        return true;
    }
    // A file replaced keeps its mode, as a save keeps it; a new one takes
    // the resumed file's, never a set-user bit.
    const mode_t mode = there ? old.st_mode & 07777 : info.st_mode & 0777;
    // The bytes come from the descriptor checked above, so a file swapped in under the same path
    // since then is not the one copied. The target goes as a bare name, with put already standing
    // in the game folder.
    const std::optional<pc::Error> failed = folder.replace_file(
        target, mode, [&](pc::NewFile& file) { return file.copy_old(from, static_cast<std::int64_t>(info.st_size)); });
    ::close(from);
    const std::string where = shown((game / target).string());
    if (failed) {
        fail(err, "cannot put back " + where + ": " +
                      (*failed == pc::Error::DiskFull
                           ? "the disk is full, or what it holds could not be kept in the backups (" + shown(root) + ")"
                           : "the game folder refuses the write") +
                      "; it is as it was");
        return false;
    }
    err << "drevin: put back " << where << " from " << shown(source.folder.string())
        << (there ? " (what it held is kept: drevin backups " + shown(target) + " in the game folder)" : "") << "\n";
    return true;
}

int put(const Arguments& args, std::ostream& err) {
    if (args.positional.empty())
        return fail(err, "put needs the folder resume built, or files of it (see --help)", kExitTrouble);
    std::vector<Source> sources;
    for (const std::string& word : args.positional)
        if (!add_sources(word, sources, err)) return kExitBadFile;
    std::optional<fs::path> game;
    if (auto into = args.value("--into")) {
        game = fs::absolute(*into).lexically_normal();
    } else {
        // Each source must lead to the same game folder. The first sets it, and a later one that
        // names another folder ends the command before anything is written.
        for (const Source& source : sources) {
            const std::optional<std::string> from = built_from(source.folder);
            if (!from)
                return fail(err,
                            shown(source.folder.string()) + " is no folder that drevin sessions resume built (it " +
                                "has no " + kResumeScriptName + "); name the game folder: --into GAME_FOLDER",
                            kExitTrouble);
            if (game && !same_folder(*game, *from))
                return fail(err,
                            "these come from two game folders, " + shown(game->string()) + " and " + shown(*from) +
                                "; put each back with its own drevin put",
                            kExitTrouble);
            game = fs::path(*from);
        }
    }
    std::error_code ec;
    // An empty resumed folder gives no sources, so `game` can still be unset here even though
    // there were words.
    if (!game || !fs::is_directory(*game, ec))
        return fail(err, "no game folder " + shown(game ? game->string() : "") + " to put the files back into");
    // Putting a file back into the folder it lies in would only replace it with itself.
    for (const Source& source : sources)
        if (same_folder(source.folder, *game))
            return fail(err, shown(source.path.string()) + " is in the game folder already", kExitTrouble);
    std::string error;
    const std::optional<std::string> root = backup_folder(args, error);
    if (!root) return fail(err, error + " (give --backups DIR to keep the old files there)");

    // Declared before the safety net's folder, so that one is destroyed first, while the game
    // folder is still the current one.
    const InFolder inside(*game);
    if (!inside.entered()) return fail(err, "cannot enter " + shown(game->string()) + ": " + std::strerror(errno));
    const std::shared_ptr<pc::GameFolder> folder = pc::safety_net::make_safe_folder(
        {*root, [&err](const std::string& text) { err << "drevin: " << text << "\n"; }});
    int status = kExitOk, unchanged = 0, put_back = 0;
    for (const Source& source : sources) {
        if (put_one(*folder, source, *game, *root, unchanged, err)) {
            ++put_back;
        } else {
            status = kExitBadFile;
        }
    }
    // put_one answers true for equal files as well. Of 5 sources with 1 failed and 2 equal,
    // put_back reaches 4 and ends as 2.
    put_back -= unchanged;
    err << "drevin: " << put_back << (put_back == 1 ? " file" : " files") << " put back into " << shown(game->string());
    if (unchanged > 0) err << ", " << unchanged << " already the same";
    err << "\n";
    return status;
}

}  // namespace

int run_put(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    const Arguments args = parse_arguments(words, {"--into", "--backups"}, {});
    // Help comes before the check for errors, so it is shown even when other words on the line are
    // wrong.
    if (args.has("--help")) {
        out << "usage: " << kPutUsage << "\n";
        return kExitOk;
    }
    if (!args.error.empty()) return fail(err, "put: " + args.error + " (see --help)", kExitTrouble);
    return put(args, err);
}

}  // namespace tools
