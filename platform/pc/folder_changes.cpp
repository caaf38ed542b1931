#include "platform/pc/folder_changes.h"

#include <unistd.h>

#include <sys/stat.h>

#include "platform/pc/machine_state.h"

namespace pc::machine {

namespace {

// A machine given no folder changes nothing in it.
GameFolder* game_folder() { return state().options.game_folder.get(); }

}  // namespace

bool is_read_only(const HostEntry& entry) {
    if (entry.kind != EntryKind::Plain) return false;
    return (entry.info.st_mode & 0222) == 0 || ::access(entry.name.c_str(), W_OK) != 0;
}

std::optional<Error> replace_file(const std::string& name, const WriteNewFile& write) {
    state().folder_snapshot.reset();
    const HostEntry old = classify_entry(name);
    if (old.kind == EntryKind::NotAFile || is_read_only(old)) return Error::PathFileAccess;
    GameFolder* folder = game_folder();
    if (!folder) return Error::PathFileAccess;
    // The file the name means keeps its permissions; a link to it is
    // replaced by a plain file with them.
    std::optional<mode_t> mode;
    if (old.kind == EntryKind::Plain) mode = old.info.st_mode & 07777;
    return folder->replace_file(name, mode, write);
}

std::optional<Error> replace_file(const std::string& name, std::span<const std::byte> bytes) {
    return replace_file(name, [bytes](NewFile& file) { return file.write_at(0, bytes); });
}

std::optional<Error> remove_file(const std::string& name) {
    state().folder_snapshot.reset();
    if (is_read_only(classify_entry(name))) return Error::PathFileAccess;
    GameFolder* folder = game_folder();
    if (!folder) return Error::PathFileAccess;
    return folder->remove_file(name);
}

}  // namespace pc::machine
