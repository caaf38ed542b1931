// Replacing a file completely or not at all: the new bytes go to a
// temporary file beside it, which is flushed and renamed over the old name.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/pc.h"

namespace pc::machine {

// Nothing on success; otherwise the error the failure means ("Disk full"
// when the disk or quota ran out), with the old file untouched and no
// temporary file left behind. A new file gets the permissions a plain
// create would; an existing one keeps its own.
// A read-only file ("Path/File access error") is never replaced.
std::optional<Error> replace_file(const std::string& name, std::span<const std::byte> bytes);

// DOS's read-only attribute: a file no one may write to (no write bit), or
// one this user may not write. Root too is refused such a file, as DOS
// refused everyone.
bool is_read_only(const std::string& name);

}  // namespace pc::machine
