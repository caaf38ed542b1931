/*
 * Tries to keep a file's old bytes before a change and tells the caller, through an engaged or
 * empty optional, whether to go on. When keeping fails, an environment variable decides the
 * answer, and the failure is reported either way.
 */
#include "platform/pc/backups.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/machine_state.h"

namespace pc::machine {

namespace {

// Exactly "1" agrees; unset, empty or "yes" does not.
bool saves_without_backup_agreed() {
    const char* agreed = std::getenv(kSaveWithoutBackup);
    return agreed && std::strcmp(agreed, "1") == 0;
}

}  // namespace

std::optional<::state::Kept> keep_backup(const std::string& host_name) {
    Machine& m = state();
    // Without a backup folder there is nothing to keep, yet the optional is engaged so the change
    // proceeds.
    if (m.options.backup_folder.empty()) return ::state::Kept{true, {}};
    char folder[PATH_MAX];
    // Stands as the reason when getcwd fails, since keep is then skipped.
    std::string error = "the current folder is unknown";
    if (::getcwd(folder, sizeof folder)) {
        const ::state::Kept kept =
            ::state::BackupStore(m.options.backup_folder)
                .keep(folder, host_name, error, ::state::KeepFor::Save, ::state::LinkRule::RenamedOrGone);
        if (kept) return kept;
    }
    const bool agreed = saves_without_backup_agreed();
    host().notice("no backup of " + host_name + (agreed ? ": changed all the same" : ": left as it was"));
    // The host hears of each failure above, but standard error gets just the first one for this
    // Machine.
    if (!m.backup_failure_told) {
        m.backup_failure_told = true;
        if (agreed) {
            std::fprintf(stderr,
                         "warning: no backup of \"%s\" was kept: %s (it is changed all the same, as %s=1 asks)\n",
                         host_name.c_str(), error.c_str(), kSaveWithoutBackup);
        } else {
            std::fprintf(stderr,
                         "no backup of \"%s\" could be kept: %s; it is left as it was (%s=1 changes files "
                         "without a backup)\n",
                         host_name.c_str(), error.c_str(), kSaveWithoutBackup);
        }
    }
    if (agreed) return ::state::Kept{true, {}};
    return std::nullopt;
}

void settle_backup(const ::state::Kept& kept) { ::state::BackupStore::settle(kept); }

void withdraw_backup(const ::state::Kept& kept) { ::state::BackupStore::withdraw(kept); }

}  // namespace pc::machine
