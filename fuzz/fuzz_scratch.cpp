/*
 * Gives the entries one temporary folder per process, created by the first scratch() call and
 * deleted with its contents by a static object's destructor, plus helpers that write an input and
 * empty a subfolder.
 */
#include "fuzz/fuzz_scratch.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace fuzz {

namespace {

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "drevin-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own buffer and path is set
        // only afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
        path = pattern;
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace

const std::filesystem::path& scratch() {
    static const ScratchFolder folder;
    return folder.path;
}

void write_input(const std::filesystem::path& path, Input input) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
}

std::filesystem::path fresh_folder(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace fuzz
