// The backups: before a file of a game folder is replaced or deleted, its
// bytes are kept below a backup folder, never inside the game folder:
//
//   ROOT/LABEL-HASH/folder            the game folder's absolute path
//   ROOT/LABEL-HASH/NAME/000007-20240501T103005.123Z
//   ROOT/LABEL-HASH/NAME/000008-20240501T103107.004Z-restore
//
// LABEL is the game folder's own name made safe, HASH a hash of its
// absolute path, NAME the host file's own name, case and all (two files whose
// names differ only in case are two files with two histories), with anything
// unusual escaped as %XX. Each backup has a number that grows by one with
// every backup of that file, so "version 7" keeps its meaning. The bytes of
// a version are never kept twice: a file that holds what any version holds
// is kept already. The newest 20 versions of each file that saves replaced
// are kept, and beside them the newest 20 that restores replaced ("-restore"),
// so going back through the history never pushes any of it out. Folders are
// 0700, files 0600.
//
// A version is a hard link to the old file where it can be (one file system,
// one name): no byte is copied, and the replace's rename leaves the old
// bytes to the link alone. Otherwise it is a copy, holes kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace state {

constexpr int kVersionsKept = 20;

struct BackupVersion {
    int number = 0;
    std::string path;           // the backup file itself
    std::int64_t saved_ms = 0;  // when it was kept: ms since 1970, UTC
    std::uint64_t size = 0;
    bool before_restore = false;  // what a restore replaced
};

struct BackedUpFile {
    std::string name;                     // the host file's name
    std::vector<BackupVersion> versions;  // newest first
};

// Who is about to change the file, and how.
enum class KeepFor {
    Save,     // a save or a delete, which may leave no copy outside the link
    Restore,  // a restore: what it replaces never pushes older versions out
};
enum class LinkRule {
    Copy,           // the file may be written in place afterwards: copy it
    RenamedOrGone,  // the caller replaces the name by rename or unlinks it
};

// What keep() did. A version that is a hard link still is the live file
// until the caller's rename or unlink: `settle` after that, `withdraw` when
// it did not happen.
struct Kept {
    bool ok = false;
    std::string linked_version;  // the link made now, if one was
    explicit operator bool() const { return ok; }
};

class BackupStore {
public:
    explicit BackupStore(std::string root) : root_(std::move(root)) {}

    // Keeps the bytes that `name` in the game folder `folder` (an absolute
    // path) holds now. A missing or empty file has nothing to keep, and
    // bytes a version already holds are not kept twice: both count as done.
    // Not ok, with `error` set, when the bytes could not be kept.
    Kept keep(const std::string& folder, const std::string& name, std::string& error, KeepFor why = KeepFor::Save,
              LinkRule rule = LinkRule::Copy) const;
    // The name was replaced or deleted: the link is the old bytes' only name.
    static void settle(const Kept& kept);
    // The name was left as it was: the link goes, the file holds the bytes.
    static void withdraw(const Kept& kept);

    // The backups of one file, newest first. A name of which the folder has
    // no file of exactly that spelling finds the history of the one file
    // kept under that name in another case (DOS names know no case); a file
    // that is there has only its own history, and case twins each theirs.
    std::vector<BackupVersion> versions(const std::string& folder, const std::string& name) const;
    // The host name whose history versions() gives for `name`; empty when
    // none has one.
    std::string history_name(const std::string& folder, const std::string& name) const;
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
