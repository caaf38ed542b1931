// Every change the PC makes to a file of the game folder: one replace and
// one delete. The PC decides what DOS means first (an entry that is no file
// and a read-only file are never changed, and the folder as a listing read
// it is stale after a change), then asks the game folder it was given
// (platform/pc/game_folder.h), which does the change completely or not at
// all.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/pc/dos_names.h"
#include "platform/pc/game_folder.h"
#include "platform/pc/pc.h"

namespace pc::machine {

// Nothing on success; otherwise the error the failure means ("Disk full"
// when the disk or quota ran out), with the old file untouched. A new file
// gets the permissions a plain create would; an existing one keeps its own.
// A read-only file, and an entry that is no file (a folder, FIFO, device or
// socket), are never replaced ("Path/File access error"); a link is
// replaced by a plain file.
std::optional<Error> replace_file(const std::string& name, const WriteNewFile& write);
std::optional<Error> replace_file(const std::string& name, std::span<const std::byte> bytes);

// Removes exactly this entry ("Path/File access error" when it cannot be,
// or is read-only).
std::optional<Error> remove_file(const std::string& name);

// DOS's read-only attribute: a plain file no one may write to (no write
// bit), or one this user may not write. Root too is refused such a file, as
// DOS refused everyone.
bool is_read_only(const HostEntry& entry);

}  // namespace pc::machine
