/*
 * Moves bytes between descriptors and memory in loops that carry on after short transfers and
 * EINTR. Reading a whole file and copying one both fetch their pieces through the positioned read,
 * and the copy walks the data parts and writes each piece back at the offset it came from. Reads
 * and writes go through calls(), while lseek and ftruncate are called directly.
 */
#include "files/file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "files/system_calls.h"

namespace files {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

// The one write loop: at `offset`, or at the position when there is none.
bool write_loop(int fd, std::span<const std::byte> bytes, std::optional<std::int64_t> offset) {
    std::size_t done = 0;
    // A short write only advances `done`: if 4 of 10 bytes go, the next call offers the other 6.
    // An empty span succeeds without a call.
    while (done < bytes.size()) {
        const ssize_t n = offset ? calls().pwrite(fd, bytes.data() + done, bytes.size() - done,
                                                  static_cast<off_t>(*offset + static_cast<std::int64_t>(done)))
                                 : calls().write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write returning 0 sets no errno, so callers would otherwise see a stale one.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool write_all(int fd, std::span<const std::byte> bytes) { return write_loop(fd, bytes, std::nullopt); }

bool write_all_at(int fd, std::span<const std::byte> bytes, std::int64_t offset) {
    return write_loop(fd, bytes, offset);
}

ssize_t read_at(int fd, std::span<std::byte> into, std::int64_t offset) {
    std::size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = calls().pread(fd, into.data() + got, into.size() - got,
                                        static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool read_all(int fd, const TakePiece& take) {
    std::vector<std::byte> piece(kPiece);
    // Offsets start at 0 whatever the descriptor's position; an empty file never reaches `take`.
    for (std::int64_t at = 0;;) {
        const ssize_t n = read_at(fd, piece, at);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!take(std::span(piece).first(static_cast<std::size_t>(n)))) return true;
        at += n;
    }
}

bool for_each_data_part(int fd, std::int64_t length, const VisitPart& visit) {
#if !defined(SEEK_DATA) || !defined(SEEK_HOLE)
    // A file system without holes (the web page's).
    (void)fd;
    return length <= 0 || visit(0, length);
#else
    std::int64_t at = 0;
    while (at < length) {
        // This moves the position of `fd`, which the positioned reads of a visitor neither use nor
        // disturb.
        const off_t data = ::lseek(fd, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) return true;  // only a hole is left
            return visit(at, length);         // no hole support: all of it
        }
        if (data >= length) return true;
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        // A part never runs past `length`, and a failed search for its end makes the rest one
        // part.
        if (hole < 0 || hole > length) hole = static_cast<off_t>(length);
        if (!visit(data, hole)) return false;
        at = hole;
    }
    return true;
#endif
}

bool copy_keeping_holes(int from, int to, std::int64_t length) {
    // Setting the length first leaves whatever is not written in an empty `to` as a hole, even at
    // its end.
    if (::ftruncate(to, static_cast<off_t>(length)) != 0) return false;
    std::vector<std::byte> piece(kPiece);
    return for_each_data_part(from, length, [&](std::int64_t start, std::int64_t end) {
        while (start < end) {
            // A part of 150000 bytes goes as 65536, 65536 and 18928.
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - start, kPiece));
            const ssize_t got = read_at(from, std::span(piece).first(want), start);
            if (got < 0) return false;
            if (got == 0) return true;  // shorter than it was: the rest stays a hole
            if (!write_all_at(to, std::span(piece).first(static_cast<std::size_t>(got)), start)) return false;
            start += got;
        }
        return true;
    });
}

}  // namespace files
