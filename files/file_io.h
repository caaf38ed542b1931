// The loops that move a file's bytes: the one that writes all of a span,
// the one that reads a file to its end, and the copy that keeps holes. Each
// goes through the seam of files/system_calls.h, so a test can make any of
// them meet a full disk or a failing one. Every save, backup, private file
// and record here writes and reads through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <sys/types.h>

namespace files {

// All of `bytes` at the descriptor's position; false with errno set (a
// write that takes nothing counts as a full disk).
bool write_all(int fd, std::span<const std::byte> bytes);
// The same at `offset`, the descriptor's position left alone.
bool write_all_at(int fd, std::span<const std::byte> bytes, std::int64_t offset);

// Up to into.size() bytes from `offset`: fewer only at the end of the file.
// -1 with errno set when a read failed.
ssize_t read_at(int fd, std::span<std::byte> into, std::int64_t offset);

// The file from its first byte to its end, a piece at a time, each piece
// handed to `take`; `take` returning false stops the read there (still a
// success). False with errno set when a read failed.
using TakePiece = std::function<bool(std::span<const std::byte> piece)>;
bool read_all(int fd, const TakePiece& take);

// The parts of the first `length` bytes of `fd` that hold data, in order,
// each as [start, end); where the file system cannot tell holes, the whole
// length is one part. `visit` returning false stops the walk and fails it.
// False with errno set when the walk failed.
using VisitPart = std::function<bool(std::int64_t start, std::int64_t end)>;
bool for_each_data_part(int fd, std::int64_t length, const VisitPart& visit);

// Copies the first `length` bytes of `from` into `to` (both descriptors of
// regular files; `to` is given that length), leaving holes as holes, so a
// sparse file costs no more than its data. A file shorter than `length`
// leaves the rest a hole. False with errno set when a read or write failed.
bool copy_keeping_holes(int from, int to, std::int64_t length);

}  // namespace files
