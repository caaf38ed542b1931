// The game folder as the native hosts and the page give it to the PC: a
// replace or a remove first keeps the file's old bytes in the backups, if
// the run keeps any, and never happens when they could not be kept (unless
// DREVIN_SAVE_WITHOUT_BACKUP=1 agrees); a replace then writes the new file
// atomically, into a locked temporary beside the old one (".NAME.drevin-
// XXXXXX"), flushed and renamed over it, so a name only ever appears with
// its whole content.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/pc/game_folder.h"

namespace pc::safety_net {

// Where a change without a backup is agreed to: DREVIN_SAVE_WITHOUT_BACKUP=1.
constexpr const char* kSaveWithoutBackup = "DREVIN_SAVE_WITHOUT_BACKUP";

struct FolderOptions {
    // The old bytes of every file replaced or removed are kept below this
    // folder (an absolute path); empty: none are kept.
    std::string backup_folder;
    // Told of each change whose backup could not be kept ("no backup of
    // A.SEN: left as it was"): the host's notice. Standard error has the
    // first of a folder's failures, with the reason.
    std::function<void(const std::string& text)> notice;
};

// The current folder, changed safely. One folder is one run: its failed
// backups are told on standard error once, and the temporaries a killed
// run left in the folder are swept as it is made.
std::shared_ptr<GameFolder> make_safe_folder(FolderOptions options);

}  // namespace pc::safety_net
