// DOS files by number. An open file is read at positions from the file as it
// was at the open; writes are kept until the close, which commits them
// safely, so a file on disk is always either the old one or the complete new
// one, and no file is ever held in memory whole.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "files/file_io.h"
#include "files/regular_files.h"
#include "formats/dos_name.h"
#include "formats/little_endian.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/folder_changes.h"
#include "platform/pc/machine_state.h"

namespace pc {
namespace machine {

namespace {

// What one open may keep of writes before its close: far beyond any file
// these programs write.
constexpr int64_t kMostWritten = 64 * 1024 * 1024;

OpenFile& open_file_number(int number) {
    auto it = state().files.find(number);
    if (it == state().files.end()) fatal_error(Error::IllegalFunctionCall);
    return it->second;
}

// The byte offset of a byte position or record number, both counted from 1.
int64_t offset_of(const OpenFile& file, int32_t position) {
    if (position < 1) fatal_error(Error::IllegalFunctionCall);
    const int64_t unit = file.mode == FileMode::Random ? file.record_length : 1;
    return (static_cast<int64_t>(position) - 1) * unit;
}

// The file as it will be: the old bytes (unless it was opened fresh), then
// every write in the order it was made.
bool fill_new_file(const OpenFile& file, NewFile& out) {
    // A saved file's holes stay holes, as a kept backup's do.
    if (file.file.get() >= 0 && !out.copy_old(file.file.get(), file.base_length)) return false;
    if (!out.set_length(file.length)) return false;
    for (const Written& w : file.written) {
        if (!out.write_at(w.offset, w.bytes)) return false;
    }
    return true;
}

void commit(int number, bool report_failure) {
    auto it = state().files.find(number);
    if (it == state().files.end()) return;
    OpenFile file = std::move(it->second);
    state().files.erase(it);
    if (!file.modified) {
        // A new name closed with nothing written: an empty file for DOS,
        // made on disk only if the run ends with it still there.
        if (file.created) state().empty_files[file.dos_name] = file.host_name;
        return;
    }
    const auto failure = replace_file(file.host_name, [&](NewFile& out) { return fill_new_file(file, out); });
    if (!failure) {
        file_written(file.dos_name);
        return;
    }
    if (report_failure) fatal_error(*failure);
}

// The run's empty files reach the disk as it ends, as DOS had made them.
void make_empty_files() {
    const auto pending = std::move(state().empty_files);
    state().empty_files.clear();
    for (const auto& [dos_name, host_name] : pending) {
        if (choose_host_entry(host_name).kind == EntryKind::Missing)
            replace_file(host_name, std::span<const std::byte>{});
    }
}

}  // namespace

void Descriptor::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

DosFile resolve_dos_file(std::string_view name) {
    Machine& m = state();
    DosFile file;
    file.dos_name = dos_upper(name);
    if (auto it = m.empty_files.find(file.dos_name); it != m.empty_files.end()) {
        file.kind = DosFile::Kind::Empty;
        file.entry.name = it->second;
        return file;
    }
    // After a delete only the deleted spelling can bring the name back.
    const auto deleted = m.deleted.find(file.dos_name);
    file.entry = deleted != m.deleted.end() ? classify_entry(deleted->second) : choose_host_entry(name);
    switch (file.entry.kind) {
        case EntryKind::Plain: file.kind = DosFile::Kind::Plain; break;
        case EntryKind::NotAFile: file.kind = DosFile::Kind::NotAFile; break;
        case EntryKind::Missing: file.kind = DosFile::Kind::Missing; break;
    }
    return file;
}

void file_written(const std::string& dos_name) {
    state().empty_files.erase(dos_name);
    state().deleted.erase(dos_name);
}

void file_deleted(const std::string& dos_name, const std::string& host_name) {
    state().empty_files.erase(dos_name);
    state().deleted[dos_name] = host_name;
}

Descriptor open_for_reading(const HostEntry& entry) {
    // Without blocking, whatever the name has become since it was resolved;
    // without following a link that was not one a moment ago.
    const files::RegularFile opened = files::open_regular_file(entry.name, entry.through_link);
    Descriptor fd(opened.fd);
    if (fd.get() < 0) fatal_error(Error::PathFileAccess);
    // The file that was resolved, not one that took its name since.
    const struct stat& info = opened.info;
    if (info.st_dev != entry.info.st_dev || info.st_ino != entry.info.st_ino) fatal_error(Error::PathFileAccess);
    if (info.st_size >= kTooLongForDos) fatal_error(Error::PathFileAccess);
    return fd;
}

int64_t file_size(const Descriptor& fd) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fatal_error(Error::PathFileAccess);
    return info.st_size;
}

void close_all_files_quietly() {
    while (!state().files.empty()) commit(state().files.begin()->first, false);
    make_empty_files();
}

}  // namespace machine

using machine::state;

void open_file(std::string_view name, FileMode mode, int number, int record_length) {
    if (number < 1 || number > 255 || state().files.count(number)) fatal_error(Error::IllegalFunctionCall);
    if (mode == FileMode::Random && (record_length < 1 || record_length > 32767)) {
        fatal_error(Error::IllegalFunctionCall);
    }
    if (!formats::is_dos_name(name)) fatal_error(Error::PathFileAccess);
    using Kind = machine::DosFile::Kind;
    const machine::DosFile found = machine::resolve_dos_file(name);
    machine::OpenFile file;
    file.dos_name = found.dos_name;
    file.host_name = found.entry.name;
    file.mode = mode;
    file.record_length = record_length;
    switch (found.kind) {
        case Kind::NotAFile: fatal_error(Error::PathFileAccess);
        case Kind::Missing:
            if (mode == FileMode::Input) fatal_error(Error::FileNotFound);
            file.created = true;  // the name appears at the close, whole
            break;
        case Kind::Empty: file.created = true; break;
        case Kind::Plain:
            // Byte and record access open for writing too, which a read-only
            // file refuses; a fresh file is checked again when it replaces it.
            if (mode != FileMode::Input && machine::is_read_only(found.entry)) fatal_error(Error::PathFileAccess);
            if (mode == FileMode::Output) break;  // the old bytes stay on disk until the fresh ones replace them
            file.file = machine::open_for_reading(found.entry);
            file.base_length = machine::file_size(file.file);
            break;
    }
    file.length = file.base_length;
    file.modified = mode == FileMode::Output;  // closing it writes the fresh file, even an empty one
    state().files[number] = std::move(file);
}

void write_at(int number, int32_t position, std::span<const std::byte> bytes) {
    machine::OpenFile& file = machine::open_file_number(number);
    if (file.mode == FileMode::Input) fatal_error(Error::BadFileMode);
    const int64_t offset = machine::offset_of(file, position);
    const int64_t end = offset + static_cast<int64_t>(bytes.size());
    const int64_t kept = file.written_bytes + static_cast<int64_t>(bytes.size());
    if (end >= machine::kTooLongForDos || kept > machine::kMostWritten) fatal_error(Error::DiskFull);
    file.written.push_back({offset, std::vector<std::byte>(bytes.begin(), bytes.end())});
    file.written_bytes = kept;
    file.length = std::max(file.length, end);
    file.modified = true;
}

void read_at(int number, int32_t position, std::span<std::byte> bytes) {
    const machine::OpenFile& file = machine::open_file_number(number);
    const int64_t offset = machine::offset_of(file, position);
    std::fill(bytes.begin(), bytes.end(), std::byte{0});  // past the end reads zeros
    if (file.file.get() >= 0 && offset < file.base_length) {
        const auto want = static_cast<std::size_t>(std::min<int64_t>(file.base_length - offset, bytes.size()));
        // Fewer only if the file got shorter since the open: zeros then.
        if (files::read_at(file.file.get(), bytes.first(want), offset) < 0) fatal_error(Error::PathFileAccess);
    }
    const int64_t end = offset + static_cast<int64_t>(bytes.size());
    for (const machine::Written& w : file.written) {
        const int64_t from = std::max(offset, w.offset);
        const int64_t to = std::min(end, w.offset + static_cast<int64_t>(w.bytes.size()));
        for (int64_t at = from; at < to; ++at) {
            bytes[static_cast<std::size_t>(at - offset)] = w.bytes[static_cast<std::size_t>(at - w.offset)];
        }
    }
}

void write_int16_at(int number, int32_t position, int16_t value) {
    std::byte bytes[2];
    formats::put_int16(bytes, 0, value);
    write_at(number, position, bytes);
}

int16_t read_int16_at(int number, int32_t position) {
    std::byte bytes[2];
    read_at(number, position, bytes);
    return formats::get_int16(bytes, 0);
}

void write_text_at(int number, int32_t position, std::string_view text) {
    write_at(number, position, std::as_bytes(std::span(text.data(), text.size())));
}

std::string read_text_at(int number, int32_t position, std::size_t length) {
    std::string text(length, '\0');
    read_at(number, position, std::as_writable_bytes(std::span(text.data(), text.size())));
    return text;
}

int32_t length_of_file(int number) {
    // Below kTooLongForDos by the open's check and the writes' limit.
    return static_cast<int32_t>(machine::open_file_number(number).length);
}

void close_file(int number) { machine::commit(number, true); }

void close_all_files() {
    while (!state().files.empty()) machine::commit(state().files.begin()->first, true);
    machine::make_empty_files();
}

}  // namespace pc
