// What the PC changes in the game folder (the current one) goes through
// this small interface, handed in with the machine's options: a file
// replaced whole by what a callback writes, or a file removed. What the
// PC reads it reads from the folder itself; what DOS means (which entry a
// name picks, the read-only attribute, entries that are no file) the PC
// decides before it asks. The real folder keeps the old bytes in the
// backups and writes atomically (platform/safety_net/); a test's keeps
// everything in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

#include "platform/pc/pc.h"

namespace pc {

// The new file being written: the real one is a descriptor, a test's is
// memory. Each call gives false when it failed (with errno set); the
// writer then stops and the replace fails, leaving the old file as it was.
class NewFile {
public:
    virtual ~NewFile() = default;
    // The first `length` bytes of the old file, open as `from` (read at
    // positions, never moved), its holes kept as holes; the new file is
    // that long afterwards.
    virtual bool copy_old(int from, std::int64_t length) = 0;
    // Cuts the file or lengthens it with zeros.
    virtual bool set_length(std::int64_t length) = 0;
    // `bytes` at `offset`, the file lengthened as it needs.
    virtual bool write_at(std::int64_t offset, std::span<const std::byte> bytes) = 0;
};

// Writes the whole new content; false when a call of the writer failed.
using WriteNewFile = std::function<bool(NewFile& file)>;

class GameFolder {
public:
    virtual ~GameFolder() = default;

    // Replaces the entry `name` of the current folder (or makes it) with
    // what `write` writes, completely or not at all. A new file gets
    // `mode` when given (the old file's, which it keeps), else the
    // permissions a plain create would. Nothing on success; otherwise the
    // error the failure means: "Disk full" when the disk or quota ran out
    // (or the old bytes could not be kept), "Path/File access error"
    // otherwise. The old file is then as it was.
    virtual std::optional<Error> replace_file(const std::string& name, std::optional<mode_t> mode,
                                              const WriteNewFile& write) = 0;

    // Removes exactly this entry, with the errors as above.
    virtual std::optional<Error> remove_file(const std::string& name) = 0;

    // The PC is about to read the folder's listing: a folder whose files
    // live elsewhere too (the page's copy of a real folder) brings in
    // what other programs changed there.
    virtual void before_listing() {}
};

}  // namespace pc
