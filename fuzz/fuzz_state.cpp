// What the state folder holds that anyone could have edited: the session
// journals and the backups' version and folder names. The listings read
// them from the folder; the names are also checked on their own, as bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_scratch.h"
#include "state/backup_store.h"
#include "state/line_escape.h"
#include "state/private_files.h"
#include "state/session_journal.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Where the backups of the listing's game folder are: it need not exist.
constexpr const char* kGameFolder = "/drevin-fuzz/game";

bool key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A name the listing's folder can hold as one entry.
bool makeable_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 200 && name.find('\0') == std::string::npos &&
           name.find('/') == std::string::npos;
}

bool make_file(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return written;
}

// The versions the listing must find below a key folder, counted with the
// standard library's own walk: regular files with a version's name in
// folders that a file key can name (never the mark, never hidden).
std::map<std::string, std::size_t> versions_on_disk(const fs::path& key_folder) {
    std::map<std::string, std::size_t> counts;
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(key_folder, ec)) {
        const std::string key = folder.path().filename().string();
        if (key == "folder" || key.front() == '.' || !folder.is_directory() || folder.is_symlink()) continue;
        for (const auto& file : fs::directory_iterator(folder.path(), ec)) {
            if (file.is_regular_file() && state::parse_version_name(file.path().filename().string())) ++counts[key];
        }
    }
    return counts;
}

}  // namespace

Failure session_journal(Input input) {
    const std::string text = as_text(input);
    // Any text: each field comes from a line that names it.
    const state::SessionInfo info = state::parse_session(text);
    if (info.length_s && text.find("# length: ") == std::string::npos) return "a length from no length line";
    if (info.status && text.find("# ended: exit ") == std::string::npos) return "an exit status from no ended line";
    if (!info.path.empty()) return "a journal's text gave a path";

    // Any bytes survive a comment line, and nothing in one starts a line.
    const std::string escaped = state::escape_for_line(text);
    for (unsigned char c : escaped)
        if (c < 0x20 || c == 0x7F) return "an escaped text holds a control character";
    if (state::unescape_line(escaped) != text) return "an escaped text reads back as another";

    // A journal written for the input (its program, up to a zero byte and at
    // most 32 bytes, as the file's name holds it; its folder, the rest) is
    // listed with what was written.
    const std::size_t zero = std::min({text.find('\0'), std::size_t{32}, text.size()});
    const std::string program = text.substr(0, zero);
    const bool cut_at_zero = zero < text.size() && text[zero] == '\0';
    const std::string game_folder = text.substr(zero + (cut_at_zero ? 1 : 0));
    const fs::path folder = scratch() / "sessions";
    fs::remove_all(folder);
    std::string error;
    auto journal = state::SessionJournal::start(folder.string(), program, game_folder, error);
    if (!journal) return "a journal could not be started: " + error;
    const double length_ms = 100.0 * static_cast<double>(input.size());
    const int status = static_cast<int>(input.size() % 7);
    journal->write("key Enter");
    journal->finish(length_ms, status);
    journal.reset();
    const std::vector<state::SessionInfo> sessions = state::list_sessions(folder.string());
    if (sessions.size() != 1) return "one journal written, " + std::to_string(sessions.size()) + " listed";
    const state::SessionInfo& listed = sessions.front();
    if (listed.program != program) return "a journal lists another program than it was written for";
    if (listed.folder != game_folder) return "a journal lists another folder than it was written for";
    if (listed.status != status) return "a journal lists another exit status than it was written with";
    if (!listed.length_s || std::fabs(*listed.length_s - length_ms / 1000) > 0.051)
        return "a journal lists another length than it was written with";
    return {};
}

Failure backup_names(Input input) {
    const std::string text = as_text(input);
    if (const auto version = state::parse_version_name(text); version && version->number < 1)
        return "a version name gave number " + std::to_string(version->number);

    // A folder's key: only safe characters, never hidden, a label and a hash.
    const std::string folder_key = state::folder_key(text);
    for (char c : folder_key)
        if (!key_char(c)) return "a folder key holds an unsafe character: " + folder_key;
    if (folder_key.empty() || folder_key.front() == '.') return "a folder key is hidden or empty: " + folder_key;
    if (folder_key.size() < 18 || folder_key.size() > 32 + 17) return "a folder key of another length: " + folder_key;

    // A file's key: the listing must see it (never hidden, never the
    // folder's mark) and give back the name as it was, case and all (one
    // history per host file).
    const std::string file_key = state::file_key(text);
    if (file_key.empty()) return {};
    for (std::size_t i = 0; i < file_key.size(); ++i) {
        const char c = file_key[i];
        if (c == '%' && state::hex_byte_at(file_key, i + 1)) {
            i += 2;
        } else if (!key_char(c)) {
            return "a file key holds an unsafe character: " + file_key;
        }
    }
    if (file_key.front() == '.' || file_key == "folder") return "a file key the listing skips: " + file_key;
    if (state::name_of_file_key(file_key) != text) return "a file key names another file";
    if (state::file_key(state::name_of_file_key(file_key)) != file_key) return "a file key is not its name's key";
    return {};
}

// The input as the backups of one game folder, a line an entry below the
// folder's place: "KEY/NAME" a version file NAME of the file KEY,
// "KEY/NAME/" a folder where a version would be, "NAME" a stray file. A
// first line "!TEXT" makes TEXT the folder's mark (which names the game
// folder), so that the place is not the folder's own.
Failure backup_listing(Input input) {
    std::vector<std::string> lines = lines_of(as_text(input));
    if (lines.size() > 40) lines.resize(40);
    const fs::path root = scratch() / "backups";
    fs::remove_all(root);
    const fs::path key_folder = root / state::folder_key(kGameFolder);
    fs::create_directories(key_folder);
    const bool foreign = !lines.empty() && lines.front().starts_with("!");
    make_file(key_folder / "folder", foreign ? lines.front().substr(1) : std::string(kGameFolder) + "\n");
    for (std::size_t i = foreign ? 1 : 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t slash = line.find('/');
        const std::string first = line.substr(0, slash);
        if (!makeable_name(first)) continue;
        if (slash == std::string::npos) {
            make_file(key_folder / first, line);
            continue;
        }
        ::mkdir((key_folder / first).c_str(), 0700);
        const std::size_t second_slash = line.find('/', slash + 1);
        const std::string name = line.substr(slash + 1, second_slash - slash - 1);
        if (!makeable_name(name)) continue;
        if (second_slash != std::string::npos)
            ::mkdir((key_folder / first / name).c_str(), 0700);
        else
            make_file(key_folder / first / name, line);
    }

    const state::BackupStore store(root.string());
    const std::vector<state::BackedUpFile> files = store.files(kGameFolder);
    const std::map<std::string, std::size_t> on_disk = versions_on_disk(key_folder);
    if (foreign) {
        if (!files.empty()) return "the backups of another folder were listed";
        return {};
    }
    std::size_t listed_versions = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const state::BackedUpFile& file = files[f];
        if (f > 0 && files[f - 1].name > file.name) return "the files are not listed by name";
        if (file.versions.empty()) return "a file is listed without versions";
        for (std::size_t v = 0; v < file.versions.size(); ++v) {
            const state::BackupVersion& version = file.versions[v];
            if (version.number < 1) return "a version listed with number " + std::to_string(version.number);
            if (v > 0 && file.versions[v - 1].number < version.number) return "the versions are not newest first";
            if (!version.path.starts_with(key_folder.string() + "/")) return "a version lies outside its folder";
            std::error_code ec;
            if (!fs::is_regular_file(fs::symlink_status(version.path, ec)) ||
                fs::file_size(version.path, ec) != version.size)
                return "a version is listed with another size or kind than it has";
        }
        listed_versions += file.versions.size();
    }
    std::size_t expected_versions = 0;
    for (const auto& [key, count] : on_disk) {
        expected_versions += count;
        // The name a file key lists is found again, when it is the key's own.
        const std::string name = state::name_of_file_key(key);
        if (state::file_key(name) == key && store.versions(kGameFolder, name).size() != count)
            return "the versions of " + name + " are not what its folder holds";
    }
    if (listed_versions != expected_versions)
        return std::to_string(listed_versions) + " versions listed of the " + std::to_string(expected_versions) +
               " there are";
    if (files.size() != on_disk.size()) return "another number of files listed than have versions";
    return {};
}

}  // namespace fuzz
