// The backups: before a file of a game folder is replaced or deleted, its
// bytes are kept below a backup folder, never inside the game folder:
//
//   ROOT/LABEL-HASH/folder            the game folder's absolute path
//   ROOT/LABEL-HASH/NAME/000007-20240501T103005.123Z
//
// LABEL is the game folder's own name made safe, HASH a hash of its
// absolute path, NAME the file's name in upper case (DOS names know no
// case) with anything unusual escaped as %XX. Each backup has a number that
// grows by one with every backup of that file, so "version 7" keeps its
// meaning; the newest 20 of each file are kept. Folders are 0700, files 0600.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace state {

constexpr int kVersionsKept = 20;
// Far beyond any file the editors keep.
constexpr std::uint64_t kLargestBackup = 64 * 1024 * 1024;

struct BackupVersion {
    int number = 0;
    std::string path;          // the backup file itself
    std::int64_t saved_ms = 0; // when it was kept: ms since 1970, UTC
    std::uint64_t size = 0;
};

struct BackedUpFile {
    std::string name;                     // as kept: upper case
    std::vector<BackupVersion> versions;  // newest first
};

class BackupStore {
public:
    explicit BackupStore(std::string root) : root_(std::move(root)) {}

    // Keeps the bytes that `name` in the game folder `folder` (an absolute
    // path) holds now. A missing or empty file has nothing to keep, and
    // bytes the newest backup already holds are not kept twice: both count
    // as done. False with `error` set when the bytes could not be kept.
    bool keep(const std::string& folder, const std::string& name, std::string& error) const;

    // The backups of one file, newest first.
    std::vector<BackupVersion> versions(const std::string& folder, const std::string& name) const;
    // Every file of the game folder that has backups, by name.
    std::vector<BackedUpFile> files(const std::string& folder) const;

    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// The folder's place below the root: "LABEL-HASH", only [A-Za-z0-9._-],
// never starting with a dot.
std::string folder_key(const std::string& folder);
// The file's place below its folder's; empty for a name no file can have
// (empty, ".", "..", one with a slash).
std::string file_key(const std::string& name);
// The name a file key stands for.
std::string name_of_file_key(const std::string& key);

// What a backup file's name says ("000007-20240501T103005.123Z"): its
// number and when it was kept. Nothing for a name that is no version's.
struct VersionName {
    int number = 0;
    std::int64_t saved_ms = 0;
};
std::optional<VersionName> parse_version_name(const std::string& name);

}  // namespace state
