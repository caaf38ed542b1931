/*
 * Carries out replacing and deleting a file as one guarded sequence. Both operations drop the
 * cached folder snapshot, refuse read-only entries, and secure a backup before anything on disk
 * changes. A replace then has the caller's fill function write the content through an atomic
 * write, while a delete unlinks the name. The backup is settled on success and withdrawn on
 * failure, so every path that obtained one must end in exactly one of those two calls.
 */
#include "platform/pc/safe_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

#include "files/atomic_write.h"
#include "platform/pc/backups.h"
#include "platform/pc/machine_state.h"

namespace pc::machine {

namespace {

Error error_of(int err) { return err == ENOSPC || err == EDQUOT ? Error::DiskFull : Error::PathFileAccess; }

}  // namespace

// pwrite may take fewer bytes than asked, so the loop goes on from `done` until all are written.
// An empty span succeeds without a call.
bool write_all_at(int fd, std::span<const std::byte> bytes, int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so ENOSPC is supplied and error_of turns it
            // into DiskFull.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool is_read_only(const HostEntry& entry) {
    if (entry.kind != EntryKind::Plain) return false;
    // The mode bits are tested first because access() grants root write permission even when no
    // write bit is set.
    return (entry.info.st_mode & 0222) == 0 || ::access(entry.name.c_str(), W_OK) != 0;
}

namespace {

std::optional<Error> write_and_rename(const std::string& name, const HostEntry& old, const FillFile& fill) {
    files::WriteOptions options;
    // 07777 keeps the set-id and sticky bits along with the permissions; a new name or a link gets
    // the usual mode.
    options.mode = old.kind == EntryKind::Plain ? (old.info.st_mode & 07777) : files::usual_mode();
    const files::WriteResult written = files::write_atomically(name, fill, options);
    if (!written.ok()) return error_of(written.error);
    return std::nullopt;
}

}  // namespace

std::optional<Error> replace_file(const std::string& name, const FillFile& fill) {
    state().folder_snapshot.reset();
    const HostEntry old = classify_entry(name);
    if (old.kind == EntryKind::NotAFile || is_read_only(old)) return Error::PathFileAccess;
    // A file whose old bytes cannot be kept is not replaced, unless agreed.
    const auto kept = keep_backup(name);
    if (!kept) return Error::DiskFull;
    const std::optional<Error> failure = write_and_rename(name, old, fill);
    if (failure) {
        withdraw_backup(*kept);
    } else {
        settle_backup(*kept);
    }
    return failure;
}

std::optional<Error> replace_file(const std::string& name, std::span<const std::byte> bytes) {
    return replace_file(name, [bytes](int fd) { return write_all_at(fd, bytes, 0); });
}

std::optional<Error> remove_file(const std::string& name) {
    state().folder_snapshot.reset();
    if (is_read_only(classify_entry(name))) return Error::PathFileAccess;
    const auto kept = keep_backup(name);
    if (!kept) return Error::DiskFull;
    if (::unlink(name.c_str()) != 0) {
        withdraw_backup(*kept);
        return Error::PathFileAccess;
    }
    settle_backup(*kept);
    return std::nullopt;
}

}  // namespace pc::machine
