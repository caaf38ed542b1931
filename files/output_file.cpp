#include "files/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "files/atomic_write.h"

namespace fs = std::filesystem;

namespace files {

namespace {

// A new file gets the usual permissions (or the ones asked for); a replaced
// one keeps its own.
mode_t mode_for(const std::string& path, std::optional<unsigned> wanted) {
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    if (wanted) return static_cast<mode_t>(*wanted);
    return usual_mode();
}

// The folders a DeferredFolderSync waits to sync; none while there is none.
std::optional<std::set<fs::path>> deferred_folders;

void sync_folder_now_or_later(const fs::path& folder) {
    if (deferred_folders)
        deferred_folders->insert(folder);
    else
        sync_folder(folder.string());
}

std::string exists_message() { return "already exists (give --force to replace it)"; }

}  // namespace

bool write_output(const std::string& path, std::span<const std::byte> bytes, bool force, std::string& error,
                  std::optional<unsigned> mode) {
    std::error_code ec;
    if (!force && fs::exists(fs::symlink_status(path, ec))) {
        error = exists_message();
        return false;
    }
    if (fs::is_directory(path, ec)) {
        error = "is a folder";
        return false;
    }
    // A FIFO, a device (as root, /dev/null is the system's) or a socket is no
    // output file to replace, and neither is a link to one.
    if (fs::exists(fs::symlink_status(path, ec)) && !fs::is_regular_file(fs::status(path, ec))) {
        error = "is not a regular file (--force replaces regular files only)";
        return false;
    }
    WriteOptions options;
    options.mode = mode_for(path, mode);
    options.taking = force ? NameTaking::Replace : NameTaking::OnlyIfFreeOrReserved;
    options.sync_folder = false;
    const WriteResult written = write_atomically(
        path, [bytes](int fd) { return write_all(fd, bytes); }, options);
    if (!written.ok()) {
        error = !force && written.error == EEXIST ? exists_message() : std::strerror(written.error);
        return false;
    }
    sync_folder_now_or_later(fs::path(path).parent_path());
    return true;
}

bool write_output(const std::string& path, const std::string& text, bool force, std::string& error) {
    return write_output(path, std::as_bytes(std::span(text)), force, error);
}

DeferredFolderSync::DeferredFolderSync() {
    if (deferred_folders) return;  // an outer one syncs
    deferred_folders.emplace();
    owner_ = true;
}

DeferredFolderSync::~DeferredFolderSync() {
    if (!owner_) return;
    for (const fs::path& folder : *deferred_folders) sync_folder(folder.string());
    deferred_folders.reset();
}

bool is_exists_error(const std::string& error) { return error == exists_message(); }

}  // namespace files
