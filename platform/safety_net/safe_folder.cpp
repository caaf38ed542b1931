#include "platform/safety_net/safe_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "files/atomic_write.h"
#include "files/temp_files.h"
#include "platform/safety_net/backups.h"
#include "platform/safety_net/descriptor_file.h"

namespace pc::safety_net {

namespace {

Error error_of(int err) { return err == ENOSPC || err == EDQUOT ? Error::DiskFull : Error::PathFileAccess; }

class SafeFolder : public GameFolder {
public:
    // What a killed run left of its saves here goes as the next run starts.
    explicit SafeFolder(FolderOptions options)
        : notice_(options.notice), backups_(std::move(options.backup_folder), std::move(options.notice)) {
        files::remove_stale_temporaries(".");
    }

    std::optional<Error> replace_file(const std::string& name, std::optional<mode_t> mode,
                                      const WriteNewFile& write) override {
        // A file whose old bytes cannot be kept is not replaced, unless agreed.
        const auto kept = backups_.keep(name);
        if (!kept) return Error::DiskFull;
        files::WriteOptions options;
        options.mode = mode.value_or(files::usual_mode());
        const files::WriteResult written = files::write_atomically(
            name,
            [&](int fd) {
                DescriptorFile file(fd);
                return write(file);
            },
            options);
        if (!written.ok()) {
            Backups::withdraw(*kept);
            tell_why_not_changed("cannot save " + name, written.error);
            return error_of(written.error);
        }
        Backups::settle(*kept);
        return std::nullopt;
    }

    std::optional<Error> remove_file(const std::string& name) override {
        const auto kept = backups_.keep(name);
        if (!kept) return Error::DiskFull;
        if (::unlink(name.c_str()) != 0) {
            const int why = errno;
            Backups::withdraw(*kept);
            tell_why_not_changed("cannot remove " + name, why);
            return Error::PathFileAccess;
        }
        Backups::settle(*kept);
        return std::nullopt;
    }

private:
    // The program's report says only "Path/File access error" or "Disk
    // full"; the reason is said on standard error and where the person looks.
    void tell_why_not_changed(const std::string& what, int err) const {
        const std::string line = what + ": " + std::strerror(err);
        std::fprintf(stderr, "%s\n", line.c_str());
        if (notice_) notice_(line);
    }

    std::function<void(const std::string&)> notice_;
    Backups backups_;
};

}  // namespace

std::shared_ptr<GameFolder> make_safe_folder(FolderOptions options) {
    return std::make_shared<SafeFolder>(std::move(options));
}

}  // namespace pc::safety_net
