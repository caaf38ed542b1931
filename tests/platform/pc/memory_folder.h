// A game folder of the tests' own kind: every change the PC asks of it is
// kept in memory as it was asked (the name, the mode, each call of the
// writer) and as it came out (the new bytes), and the next change can be
// made to fail with any of the platform's errors. The PC reads the folder
// itself, so what succeeds is also laid on the real folder with plain calls
// (no temporary, no backup), and the PC sees what it wrote; a test that
// wants memory alone turns that off.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "files/file_io.h"
#include "platform/pc/game_folder.h"
#include "platform/pc/pc.h"

namespace pc::testing {

class MemoryFolder : public GameFolder {
public:
    struct Change {
        bool removed = false;  // a remove; otherwise a replace
        std::string name;
        std::optional<mode_t> mode;
        // The writer's calls in order: "copy 100" (the old file's first 100
        // bytes), "length 6", "write 4 2" (2 bytes at offset 4).
        std::vector<std::string> steps;
        std::string bytes;            // the new file, when it is under kLargest
        int64_t length = 0;           // its length
        std::optional<Error> failed;  // what the folder answered, when it failed
    };

    // Files this large or larger keep their steps, not their bytes.
    static constexpr int64_t kLargest = 16 * 1024 * 1024;

    std::vector<Change> changes;
    // The next change fails with this error, nothing done.
    std::optional<Error> fail_next;
    // Successes are laid on the real folder too.
    bool on_disk = true;

    // The bytes of the last replace of `name` that succeeded; nothing when
    // there was none.
    std::optional<std::string> written(const std::string& name) const {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            if (it->name == name && !it->removed && !it->failed) return it->bytes;
        }
        return std::nullopt;
    }
    // The names of the changes asked for, in order, "-NAME" for a remove.
    std::vector<std::string> asked() const {
        std::vector<std::string> names;
        for (const Change& c : changes) names.push_back((c.removed ? "-" : "") + c.name);
        return names;
    }

    std::optional<Error> replace_file(const std::string& name, std::optional<mode_t> mode,
                                      const WriteNewFile& write) override {
        changes.push_back({false, name, mode, {}, {}, 0, std::nullopt});
        if (fail_next) return failed(*std::exchange(fail_next, std::nullopt));
        Recorder file;
        if (!write(file)) return failed(errno == ENOSPC ? Error::DiskFull : Error::PathFileAccess);
        Change& change = changes.back();
        change.steps = file.steps;
        change.length = file.length;
        if (file.length < kLargest) change.bytes = file.bytes();
        if (on_disk && !lay_down(name, mode, file)) return failed(Error::PathFileAccess);
        return std::nullopt;
    }

    std::optional<Error> remove_file(const std::string& name) override {
        changes.push_back({true, name, std::nullopt, {}, {}, 0, std::nullopt});
        if (fail_next) return failed(*std::exchange(fail_next, std::nullopt));
        if (on_disk && ::unlink(name.c_str()) != 0) return failed(Error::PathFileAccess);
        return std::nullopt;
    }

private:
    // The writer's calls as lengths and writes, applied in order.
    struct Piece {
        bool is_length = false;
        int64_t at = 0;  // the length, or the offset of the bytes
        std::string bytes;
    };

    class Recorder : public NewFile {
    public:
        std::vector<std::string> steps;
        std::vector<Piece> pieces;
        int64_t length = 0;

        bool copy_old(int from, std::int64_t old_length) override {
            steps.push_back("copy " + std::to_string(old_length));
            cut_to(old_length);
            // Only the parts that hold data: a hole costs nothing here either.
            return files::for_each_data_part(from, old_length, [&](std::int64_t start, std::int64_t end) {
                std::string part(static_cast<std::size_t>(end - start), '\0');
                const ssize_t got = files::read_at(from, std::as_writable_bytes(std::span(part)), start);
                if (got < 0) return false;
                part.resize(static_cast<std::size_t>(got));
                pieces.push_back({false, start, part});
                return true;
            });
        }
        bool set_length(std::int64_t new_length) override {
            steps.push_back("length " + std::to_string(new_length));
            cut_to(new_length);
            return true;
        }
        bool write_at(std::int64_t offset, std::span<const std::byte> bytes) override {
            steps.push_back("write " + std::to_string(offset) + " " + std::to_string(bytes.size()));
            pieces.push_back({false, offset, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
            length = std::max(length, offset + static_cast<int64_t>(bytes.size()));
            return true;
        }

        std::string bytes() const {
            std::string out;
            for (const Piece& p : pieces) {
                if (p.is_length) {
                    out.resize(static_cast<std::size_t>(p.at));
                    continue;
                }
                const auto at = static_cast<std::size_t>(p.at);
                if (out.size() < at + p.bytes.size()) out.resize(at + p.bytes.size());
                out.replace(at, p.bytes.size(), p.bytes);
            }
            return out;
        }

    private:
        void cut_to(int64_t new_length) {
            pieces.push_back({true, new_length, {}});
            length = new_length;
        }
    };

    std::optional<Error> failed(Error error) {
        changes.back().failed = error;
        return error;
    }

    // The new file in the old one's place, holes kept, with the mode asked
    // for or a plain create's.
    static bool lay_down(const std::string& name, std::optional<mode_t> mode, const Recorder& file) {
        if (::unlink(name.c_str()) != 0 && errno != ENOENT) return false;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        bool ok = true;
        for (const Piece& p : file.pieces) {
            if (p.is_length) {
                ok = ok && ::ftruncate(fd, static_cast<off_t>(p.at)) == 0;
            } else {
                ok = ok && files::write_all_at(fd, std::as_bytes(std::span(p.bytes)), p.at);
            }
        }
        const mode_t umask = ::umask(0);
        ::umask(umask);
        ok = ok && ::fchmod(fd, mode.value_or(0666 & ~umask)) == 0;
        return ::close(fd) == 0 && ok;
    }
};

}  // namespace pc::testing
