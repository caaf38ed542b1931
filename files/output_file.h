// Writing a whole file safely: through a locked temporary file in the same
// folder, flushed to disk before it takes the name.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace files {

// Writes the bytes to `path`: the output appears whole or not at all.
// Without `force` an existing file is never replaced, even one that appears
// while we write; with it only a regular file is (a FIFO, device or socket,
// or a link to one, is refused). False with `error` set when it did not
// happen. A new file gets `mode` when given, else the usual permissions; a
// replaced one keeps its own.
bool write_output(const std::string& path, std::span<const std::byte> bytes, bool force, std::string& error,
                  std::optional<unsigned> mode = std::nullopt);
bool write_output(const std::string& path, const std::string& text, bool force, std::string& error);

// While one lives, write_output leaves syncing the folders it wrote in to
// its end, once a folder: a batch of outputs costs one folder sync instead
// of one a file. Each file is still flushed to disk before it takes its name.
class DeferredFolderSync {
public:
    DeferredFolderSync();
    ~DeferredFolderSync();
    DeferredFolderSync(const DeferredFolderSync&) = delete;
    DeferredFolderSync& operator=(const DeferredFolderSync&) = delete;

private:
    bool owner_ = false;
};

// True when write_output failed because the file was already there.
bool is_exists_error(const std::string& error);

}  // namespace files
