/*
 * Has a file's old bytes stored before the file is changed, and decides whether the change may go
 * ahead without them. The Kept from keep goes to settle after the change, or to withdraw if it
 * failed; an empty optional forbids the change. With no backup folder, or with the user's
 * agreement, the Kept stands for no copy.
 */
#include "platform/safety_net/backups.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/safety_net/safe_folder.h"

namespace pc::safety_net {

namespace {

bool saves_without_backup_agreed() {
    const char* agreed = std::getenv(kSaveWithoutBackup);
    // Only the exact text 1 agrees; unset, empty, 0 or yes all refuse.
    return agreed && std::strcmp(agreed, "1") == 0;
}

}  // namespace

std::optional<::state::Kept> Backups::keep(const std::string& host_name) {
    if (folder_.empty()) return ::state::Kept{true, {}};
    char folder[PATH_MAX];
    // The reason told when getcwd fails, as for a path longer than PATH_MAX.
    std::string error = "the current folder is unknown";
    if (::getcwd(folder, sizeof folder)) {
        const ::state::Kept kept = ::state::BackupStore(folder_).keep(folder, host_name, error, ::state::KeepFor::Save,
                                                                      ::state::LinkRule::RenamedOrGone);
        if (kept) return kept;
    }
    const bool agreed = saves_without_backup_agreed();
    if (notice_) notice_("no backup of " + host_name + (agreed ? ": changed all the same" : ": left as it was"));
    // Later failures, even of other files, reach only notice_.
    if (!failure_told_) {
        failure_told_ = true;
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

void Backups::settle(const ::state::Kept& kept) { ::state::BackupStore::settle(kept); }

void Backups::withdraw(const ::state::Kept& kept) { ::state::BackupStore::withdraw(kept); }

}  // namespace pc::safety_net
