#include "platform/safety_net/safe_folder.h"

#include <unistd.h>

#include <cerrno>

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
    explicit SafeFolder(FolderOptions options) : backups_(std::move(options.backup_folder), std::move(options.notice)) {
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
            return error_of(written.error);
        }
        Backups::settle(*kept);
        return std::nullopt;
    }

    std::optional<Error> remove_file(const std::string& name) override {
        const auto kept = backups_.keep(name);
        if (!kept) return Error::DiskFull;
        if (::unlink(name.c_str()) != 0) {
            Backups::withdraw(*kept);
            return Error::PathFileAccess;
        }
        Backups::settle(*kept);
        return std::nullopt;
    }

private:
    Backups backups_;
};

}  // namespace

std::shared_ptr<GameFolder> make_safe_folder(FolderOptions options) {
    return std::make_shared<SafeFolder>(std::move(options));
}

}  // namespace pc::safety_net
