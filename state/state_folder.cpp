/*
 * Derives the per-user folder paths from the environment, without touching the disk. The backup
 * and session folders are both built on state_folder and pass its failure on, with the error text
 * it set.
 */
#include "state/state_folder.h"

#include <cstdlib>

#include "state/private_files.h"

namespace state {

std::optional<std::string> state_folder(std::string& error) {
    // A relative XDG_STATE_HOME is to be ignored, as the XDG rules say.
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // An unset or empty value fails this test too, and HOME is tried next.
    if (xdg && xdg[0] == '/') return join(xdg, "drevin");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return join(join(home, ".local/state"), "drevin");
    error = "no state folder: neither XDG_STATE_HOME nor HOME is set";
    return std::nullopt;
}

std::optional<std::string> default_backup_folder(std::string& error) {
    std::optional<std::string> folder = state_folder(error);
    if (!folder) return std::nullopt;
    return join(*folder, "backups");
}

std::optional<std::string> default_session_folder(std::string& error) {
    std::optional<std::string> folder = state_folder(error);
    if (!folder) return std::nullopt;
    return join(*folder, "sessions");
}

}  // namespace state
