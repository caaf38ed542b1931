#include "files/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "files/temp_files.h"

namespace files {

namespace {

// A failure whose call left errno clear still counts as one.
int last_error() { return errno != 0 ? errno : EIO; }

std::string default_template(const std::string& target) {
    // Staying in the target's folder keeps both names on one file system, as rename and link need:
    // "out/a.txt" gives "out/.a.txt.drevin-XXXXXX".
    const std::filesystem::path path(target);
    return (path.parent_path() / files::temporary_template(path.filename().string())).string();
}

// Gives the finished temporary its name; 0 or the errno of the failure.
int take_name(files::LockedTemporary& temp, const std::string& target, NameTaking taking) {
    if (taking == NameTaking::Replace) return temp.rename_to(target, calls().rename) ? 0 : last_error();
    // After link() the temporary's own name goes as `temp` does.
    if (calls().link(temp.path().c_str(), target.c_str()) == 0) return 0;
    const int err = last_error();
    // EMLINK: the web build's in-memory file system has no hard links at all.
    const bool no_links = err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK;
    // EEXIST leaves here too, so a taken name never reaches the reservation below.
    if (taking == NameTaking::OnlyIfFree || !no_links) return err;
    // Reserve the name with O_EXCL, then move the finished file over our
    // own empty reservation.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return last_error();
    ::close(fd);
    if (temp.rename_to(target, calls().rename)) return 0;
    // Kept before unlink, which may change errno; removing the reservation frees the name again.
    const int failed = last_error();
    ::unlink(target.c_str());
    return failed;
}

}  // namespace

mode_t current_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// With a umask of 022 this gives 0644.
mode_t usual_mode() { return 0666 & ~current_umask(); }

void sync_folder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    calls().fsync(fd);
    ::close(fd);
}

WriteResult write_atomically(const std::string& target, const FillFile& fill, const WriteOptions& options) {
    files::LockedTemporary temp(options.temporary_template.empty() ? default_template(target)
                                                                   : options.temporary_template);
    if (!temp.ok()) return {last_error(), true};
    errno = 0;
    const bool written = fill(temp.fd()) && (!options.mode || calls().fchmod(temp.fd(), *options.mode) == 0) &&
                         calls().fsync(temp.fd()) == 0;
    if (!written) return {last_error()};
    if (const int err = take_name(temp, target, options.taking)) return {err};
    if (options.sync_folder) sync_folder(std::filesystem::path(target).parent_path().string());
    return {};
}

}  // namespace files
