// A small tmpfs mounted over a test's folder, so a test can fill the disk or
// make it read-only for real, and a folder made read-only in a way that holds
// for root too. Both need the right to mount when run as root (as on CI, in a
// sandbox); a test skips when it cannot have one.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace test_support {

class ScratchMount {
public:
    // Mounts a tmpfs of that many bytes over dir, keeping the files that
    // were in it, and makes it the current directory.
    ScratchMount(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
        namespace fs = std::filesystem;
        const fs::path keep = dir.parent_path() / (dir.filename().string() + ".kept");
        fs::remove_all(keep);
        fs::create_directories(keep);
        for (const auto& entry : fs::directory_iterator(dir)) fs::copy(entry.path(), keep / entry.path().filename());
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            fs::remove_all(keep);
            return;
        }
        mounted_ = true;
        for (const auto& entry : fs::directory_iterator(keep)) fs::copy(entry.path(), dir / entry.path().filename());
        fs::remove_all(keep);
        fs::current_path(dir);
    }
    ~ScratchMount() {
        if (!mounted_) return;
        std::filesystem::current_path(dir_.parent_path());
        ::umount2(dir_.c_str(), MNT_DETACH);
        std::filesystem::current_path(dir_);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }

    // Writes a filler file until the disk has no room left.
    void fill() const {
        std::FILE* f = std::fopen((dir_ / "FILLER.BIN").c_str(), "wb");
        if (!f) return;
        std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }

    bool make_read_only() const {
        return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Every name in the folder.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            result.push_back(entry.path().filename().string());
        }
        return result;
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

// The folder read-only for its lifetime. Root ignores the write bit, so as
// root the folder is bind-mounted onto itself read-only (the files stay, and
// every write or removal fails with EROFS); any other user just loses the
// write bit. A current directory inside the folder follows it in and out.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path dir) : dir_(std::move(dir)) {
        const bool inside = std::filesystem::current_path() == dir_;
        if (::geteuid() != 0) {
            ok_ = ::chmod(dir_.c_str(), 0500) == 0;
        } else if (::mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            bound_ = true;
            ok_ = ::mount(nullptr, dir_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        }
        if (inside) std::filesystem::current_path(dir_);
    }
    ~ReadOnlyFolder() {
        const bool inside = std::filesystem::current_path() == dir_;
        if (bound_) {
            if (inside) std::filesystem::current_path(dir_.parent_path());
            ::umount2(dir_.c_str(), MNT_DETACH);
        } else {
            ::chmod(dir_.c_str(), 0700);
        }
        if (inside) std::filesystem::current_path(dir_);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return ok_; }

private:
    std::filesystem::path dir_;
    bool bound_ = false;
    bool ok_ = false;
};

}  // namespace test_support
