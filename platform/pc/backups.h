// The safety net under the files a run replaces or deletes: their old bytes
// go to the backup folder the run was given (MachineOptions), if any.
#pragma once

#include <optional>
#include <string>

#include "state/backup_store.h"

namespace pc::machine {

// Where a change without a backup is agreed to: DREVIN_SAVE_WITHOUT_BACKUP=1.
constexpr const char* kSaveWithoutBackup = "DREVIN_SAVE_WITHOUT_BACKUP";

// Called just before `host_name` in the current folder is replaced by
// rename or deleted. Nothing when its bytes could not be kept and the user
// did not agree to changes without a backup: the change must not happen
// then. A failure is told on standard error (once a run) and to the host.
// After the change, settle_backup; when it did not happen, withdraw_backup.
std::optional<::state::Kept> keep_backup(const std::string& host_name);
void settle_backup(const ::state::Kept& kept);
void withdraw_backup(const ::state::Kept& kept);

}  // namespace pc::machine
