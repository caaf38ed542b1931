// Where the editors keep the user's safety net, outside every game folder:
// $XDG_STATE_HOME/drevin, else ~/.local/state/drevin.
#pragma once

#include <optional>
#include <string>

namespace state {

// The folder (not created here); nothing with `error` set when neither
// XDG_STATE_HOME (an absolute path) nor HOME is set.
std::optional<std::string> state_folder(std::string& error);

// Its "backups" and "sessions" folders.
std::optional<std::string> default_backup_folder(std::string& error);
std::optional<std::string> default_session_folder(std::string& error);

}  // namespace state
