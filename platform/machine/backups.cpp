/*
 * Keeps a file's old bytes through BackupStore and returns normally even when that fails. The
 * warning flag lives in the shared machine state.
 */
#include "platform/machine/backups.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/machine/machine_state.h"
#include "state/backup_store.h"

namespace pc::machine {

void keep_backup(const std::string& host_name) {
    Machine& m = state();
    if (m.options.backup_folder.empty()) return;
    char folder[PATH_MAX];
    // This text is reported when getcwd fails, as keep is then not called.
    std::string error = "the current folder is unknown";
    if (::getcwd(folder, sizeof folder) && ::state::BackupStore(m.options.backup_folder).keep(folder, host_name, error)) {
        return;
    }
    if (m.backup_failure_told) return;
    m.backup_failure_told = true;
    std::fprintf(stderr, "warning: no backup of \"%s\" was kept: %s (it is changed all the same)\n",
                 host_name.c_str(), error.c_str());
}

}  // namespace pc::machine
