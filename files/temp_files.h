// Our temporary files: a save writes the new bytes to a hidden file beside
// the one it replaces, then renames it over. The name is a pattern only we
// make, ".NAME.drevin-XXXXXX", so one left behind by a run that was killed
// can be told from anyone else's file and removed later. Both the emulated
// PC and the drevin tool write through it; no platform here.
//
// A writer holds an exclusive flock on its temporary from the moment it is
// made until it has its name or is gone, and a sweep removes only what it
// can lock: another editor's save in progress is never taken from it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace files {

// The mkstemp template for a temporary file beside `name` (a bare file name,
// no folder): ".NAME.drevin-XXXXXX".
std::string temporary_template(std::string_view name);

// An entry name of that pattern, with the six characters mkstemp fills in.
bool is_our_temporary(std::string_view entry);

// A temporary file being written, made from a mkstemp template (the
// folder, if any, included) and locked before anything is written to it.
// Whatever has not taken a name by the end is removed.
class LockedTemporary {
public:
    // Check ok(); errno says why not.
    explicit LockedTemporary(const std::string& path_template);
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Renames the file to `target` (through `rename`, the system's unless
    // a test gives its own), still locked while it does. False with errno
    // set.
    bool rename_to(const std::string& target, int (*rename)(const char*, const char*) = ::rename);

private:
    int fd_ = -1;
    std::string path_;
    bool renamed_ = false;
};

// A temporary folder being filled (a folder built whole before it takes its
// name), made from a mkdtemp template and locked the same way: an flock on
// the folder itself from the moment it is made until it has its name. One
// that has not taken a name by the end is removed with its files.
class LockedTemporaryFolder {
public:
    // Check ok(); errno says why not.
    explicit LockedTemporaryFolder(const std::string& path_template);
    ~LockedTemporaryFolder();
    LockedTemporaryFolder(const LockedTemporaryFolder&) = delete;
    LockedTemporaryFolder& operator=(const LockedTemporaryFolder&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Renames the folder to `target`, never over anything there. False
    // with errno set.
    bool rename_to(const std::string& target);

private:
    int fd_ = -1;
    std::string path_;
    bool renamed_ = false;
};

// Removes from `folder` every folder that `ours` picks and that no live
// builder holds locked, with the plain files and links in it (a folder of
// anything else stays). Gives how many went.
int remove_stale_folders(const std::string& folder, bool (*ours)(std::string_view entry));

// Removes from `folder` every regular file that `ours` picks and that no
// live writer holds locked, whatever its age: what a killed run left. A
// writer that loses its new file to a sweep before it locked it makes
// another (LockedTemporary). Gives how many went.
int remove_stale_files(const std::string& folder, bool (*ours)(std::string_view entry));

// The same for the pattern above.
int remove_stale_temporaries(const std::string& folder);

}  // namespace files
