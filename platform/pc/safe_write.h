// Every change to a file of the game folder goes through here: one replace
// and one delete. A replace is complete or nothing: the new bytes go to a
// temporary file beside the old one (a name of our own pattern, see
// files/temp_files.h), which is flushed and renamed over the old
// name, so a name only ever appears with its whole content.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/pc/dos_names.h"
#include "platform/pc/pc.h"

namespace pc::machine {

// Writes the new content into the temporary file's descriptor; false (with
// errno set) when that failed.
using FillFile = std::function<bool(int fd)>;

// Nothing on success; otherwise the error the failure means ("Disk full"
// when the disk or quota ran out), with the old file untouched and no
// temporary file left behind. A new file gets the permissions a plain
// create would; an existing one keeps its own. A read-only file, and an
// entry that is no file (a folder, FIFO, device or socket), are never
// replaced ("Path/File access error"); a link is replaced by a plain file.
std::optional<Error> replace_file(const std::string& name, const FillFile& fill);
std::optional<Error> replace_file(const std::string& name, std::span<const std::byte> bytes);

// Removes exactly this entry ("Path/File access error" when it cannot be,
// or is read-only).
std::optional<Error> remove_file(const std::string& name);

// DOS's read-only attribute: a plain file no one may write to (no write
// bit), or one this user may not write. Root too is refused such a file, as
// DOS refused everyone.
bool is_read_only(const HostEntry& entry);

// All of `bytes` at `offset`, or false with errno set.
bool write_all_at(int fd, std::span<const std::byte> bytes, int64_t offset);

}  // namespace pc::machine
