// The old bytes of the files a run replaces or removes, kept in the backup
// folder it was given (state/backup_store.h), if any.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "state/backup_store.h"

namespace pc::safety_net {

class Backups {
public:
    Backups(std::string folder, std::function<void(const std::string&)> notice)
        : folder_(std::move(folder)), notice_(std::move(notice)) {}

    // Called just before `host_name` in the current folder is replaced by
    // rename or removed. Nothing when its bytes could not be kept and the
    // user did not agree to changes without a backup: the change must not
    // happen then. A failure is told to the notice each time and on
    // standard error the first time. After the change, settle; when it did
    // not happen, withdraw.
    std::optional<::state::Kept> keep(const std::string& host_name);
    static void settle(const ::state::Kept& kept);
    static void withdraw(const ::state::Kept& kept);

private:
    std::string folder_;
    std::function<void(const std::string&)> notice_;
    bool failure_told_ = false;
};

}  // namespace pc::safety_net
