// The safety net under the files a run replaces or deletes: their old bytes
// go to the backup folder the run was given (MachineOptions), if any.
#pragma once

#include <string>

namespace pc::machine {

// Called just before `host_name` in the current folder is replaced or
// deleted. A backup that fails is told once a run on standard error and
// never stops the replace or the delete.
void keep_backup(const std::string& host_name);

}  // namespace pc::machine
