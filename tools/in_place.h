// The commands that change game files where they are (sen set, pal set,
// pal ramp), and the one way drevin does it: what the file holds now is
// kept in the backups first, where the editors' saves and drevin restore
// keep it, then the new bytes are written whole over it (a temporary beside
// it, flushed, renamed), its mode kept. No change without its backup: when
// the old bytes cannot be kept, the file stays as it was.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "tools/subcommands.h"
#include "tools/tool_io.h"

namespace tools {

// The backup folder: --backups DIR, else the state folder's.
std::optional<std::string> backup_folder(const Arguments& args, std::string& error);

// `bytes` over the regular file `path` as above; false with `error` set
// when it did not happen.
bool replace_game_file(const std::string& path, std::span<const std::byte> bytes, const std::string& backups,
                       std::string& error);

std::span<const Subcommand> sen_in_place_commands();
std::span<const Subcommand> pal_in_place_commands();

}  // namespace tools
