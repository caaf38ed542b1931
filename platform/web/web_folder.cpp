#include "platform/web/web_folder.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// The page stores the file as the folder in memory now has it (or removes
// it) and answers 1 when the store kept the change, 0 when it refused it.
// In the page's worker the page answers through the shared buffer while
// the worker waits; on the page itself the program waits through Asyncify.
// clang-format off
#ifdef DREVIN_WEB_WORKER
EM_JS(int, web_folder_changed, (int removed, const char* name), {
    return Module.drevinPage.fileChanged(removed ? 'remove' : 'write', UTF8ToString(name)) ? 1 : 0;
});
#else
EM_ASYNC_JS(int, web_folder_changed, (int removed, const char* name), {
    return (await Module.drevinPage.fileChanged(removed ? 'remove' : 'write', UTF8ToString(name))) ? 1 : 0;
});
#endif
// Before the program reads the folder's listing: the page brings what
// other programs changed in the real folder into the folder in memory.
#ifdef DREVIN_WEB_WORKER
EM_JS(void, web_folder_refresh, (), {
    Module.drevinPage.refreshFolder();
});
#else
EM_ASYNC_JS(void, web_folder_refresh, (), {
    await Module.drevinPage.refreshFolder();
});
#endif
// clang-format on

namespace pc::web {
namespace {

// A file as it was before a change, to put back when the store refuses.
struct OldFile {
    std::vector<std::byte> bytes;
    mode_t mode = 0;
};

std::optional<OldFile> read_old(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return std::nullopt;
    OldFile old;
    old.mode = info.st_mode & 07777;
    old.bytes.resize(static_cast<std::size_t>(info.st_size));
    const std::size_t got = std::fread(old.bytes.data(), 1, old.bytes.size(), file);
    std::fclose(file);
    if (got != old.bytes.size()) return std::nullopt;
    return old;
}

class StoredFolder final : public GameFolder {
public:
    explicit StoredFolder(std::shared_ptr<GameFolder> memory) : memory_(std::move(memory)) {}

    std::optional<Error> replace_file(const std::string& name, std::optional<mode_t> mode,
                                      const WriteNewFile& write) override {
        std::optional<OldFile> old = read_old(name);
        if (auto failure = memory_->replace_file(name, mode, write)) return failure;
        if (web_folder_changed(0, name.c_str()) != 0) return std::nullopt;
        put_back(name, old);
        return Error::DiskFull;
    }

    std::optional<Error> remove_file(const std::string& name) override {
        std::optional<OldFile> old = read_old(name);
        if (auto failure = memory_->remove_file(name)) return failure;
        if (web_folder_changed(1, name.c_str()) != 0) return std::nullopt;
        put_back(name, old);
        return Error::DiskFull;
    }

    void before_listing() override { web_folder_refresh(); }

private:
    // The folder in memory as the store still has it: the old file back,
    // or none when there was none.
    void put_back(const std::string& name, const std::optional<OldFile>& old) {
        if (!old) {
            memory_->remove_file(name);
            return;
        }
        memory_->replace_file(name, old->mode, [&old](NewFile& file) {
            return file.write_at(0, std::span<const std::byte>(old->bytes));
        });
    }

    std::shared_ptr<GameFolder> memory_;
};

}  // namespace

std::shared_ptr<GameFolder> make_stored_folder(std::shared_ptr<GameFolder> memory) {
    return std::make_shared<StoredFolder>(std::move(memory));
}

}  // namespace pc::web
