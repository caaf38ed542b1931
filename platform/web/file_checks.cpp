/*
 * Gives the first reason that applies for refusing an upload: the name's own, then a wrong size
 * for a known kind or too large a size for another file.
 */
#include "platform/web/file_checks.h"

#include "formats/folder_files.h"

namespace pc::web {

namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

std::optional<std::string> upload_refusal(std::string_view name, std::uint64_t size) {
    if (auto why = formats::name_refusal(name)) return *why + ": not added.";
    if (const auto kind = formats::known_kind(name)) {
        // A known kind must match exactly; the general limit is not applied to it.
        if (size != kind->size) {
            return quoted(name) + " is " + std::to_string(size) + " bytes, and " + std::string(kind->what) + " is " +
                   std::to_string(kind->size) + ": not added.";
        }
    } else if (size > kLargestOtherFile) {
        // 1048576 bytes still pass, 1048577 do not.
        return quoted(name) + " is larger than 1 MiB: not added.";
    }
    return std::nullopt;
}

}  // namespace pc::web
