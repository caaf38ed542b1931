// DOS files by number. An open file's bytes live in memory; writes change
// that copy and closing commits it safely, so a file on disk is always either
// the old one or the complete new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/machine/dos_names.h"
#include "platform/machine/machine_state.h"
#include "platform/machine/safe_write.h"

namespace pc {
namespace machine {

namespace {

// Far beyond any file these programs keep; a position past it cannot be a
// real file on the disks they were made for.
constexpr int64_t kLargestFile = 64 * 1024 * 1024;

bool is_directory(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::byte>> read_whole_file(const std::string& name) {
    if (is_directory(name)) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::byte> bytes;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) bytes.push_back(static_cast<std::byte>(*it));
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A missing file for byte or record access is created empty at once.
std::string create_empty(std::string_view given) {
    std::string name(given);
    if (!name.empty() && name.back() == '.') name.pop_back();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) fatal_error(errno == ENOSPC || errno == EDQUOT ? Error::DiskFull : Error::PathFileAccess);
    ::close(fd);
    return name;
}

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

void commit(int number, bool report_failure) {
    auto it = state().files.find(number);
    if (it == state().files.end()) return;
    OpenFile file = std::move(it->second);
    state().files.erase(it);
    if (!file.modified) return;
    const auto failure = replace_file(file.host_name, file.bytes);
    // A file that did not exist before its open is not left behind empty.
    if (failure && file.created) ::unlink(file.host_name.c_str());
    if (failure && report_failure) fatal_error(*failure);
}

}  // namespace

void close_all_files_quietly() {
    while (!state().files.empty()) commit(state().files.begin()->first, false);
}

}  // namespace machine

using machine::state;

void open_file(std::string_view name, FileMode mode, int number, int record_length) {
    if (number < 1 || number > 255 || state().files.count(number)) fatal_error(Error::IllegalFunctionCall);
    if (mode == FileMode::Random && (record_length < 1 || record_length > 32767)) {
        fatal_error(Error::IllegalFunctionCall);
    }
    if (!machine::is_valid_dos_name(name)) fatal_error(Error::PathFileAccess);
    const auto found = machine::resolve_dos_name(name);
    machine::OpenFile file;
    file.mode = mode;
    file.record_length = record_length;
    if (!found) {
        if (mode == FileMode::Input) fatal_error(Error::FileNotFound);
        file.host_name = machine::create_empty(name);
        file.created = true;
    } else if (mode == FileMode::Output) {
        // The old bytes stay on disk until the fresh ones replace them at close.
        if (machine::is_read_only(*found)) fatal_error(Error::PathFileAccess);
        file.host_name = *found;
    } else {
        file.host_name = *found;
        auto bytes = machine::read_whole_file(file.host_name);
        // Byte and record access open for writing too, which a read-only file refuses.
        if (!bytes || (mode != FileMode::Input && machine::is_read_only(file.host_name))) {
            fatal_error(Error::PathFileAccess);
        }
        file.bytes = std::move(*bytes);
    }
    file.modified = mode == FileMode::Output;  // closing it writes the fresh file, even an empty one
    state().files[number] = std::move(file);
}

void write_at(int number, int32_t position, std::span<const std::byte> bytes) {
    machine::OpenFile& file = machine::open_file_number(number);
    if (file.mode == FileMode::Input) fatal_error(Error::BadFileMode);
    const int64_t offset = machine::offset_of(file, position);
    const int64_t end = offset + static_cast<int64_t>(bytes.size());
    if (end > machine::kLargestFile) fatal_error(Error::DiskFull);
    if (end > static_cast<int64_t>(file.bytes.size())) file.bytes.resize(static_cast<std::size_t>(end));
    std::copy(bytes.begin(), bytes.end(), file.bytes.begin() + offset);
    file.modified = true;
}

void read_at(int number, int32_t position, std::span<std::byte> bytes) {
    const machine::OpenFile& file = machine::open_file_number(number);
    const int64_t offset = machine::offset_of(file, position);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int64_t at = offset + static_cast<int64_t>(i);
        bytes[i] = at < static_cast<int64_t>(file.bytes.size()) ? file.bytes[static_cast<std::size_t>(at)] : std::byte{0};
    }
}

void write_int16_at(int number, int32_t position, int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    const std::byte bytes[2] = {static_cast<std::byte>(u & 0xFF), static_cast<std::byte>(u >> 8)};
    write_at(number, position, bytes);
}

int16_t read_int16_at(int number, int32_t position) {
    std::byte bytes[2];
    read_at(number, position, bytes);
    return static_cast<int16_t>(std::to_integer<uint16_t>(bytes[0]) | (std::to_integer<uint16_t>(bytes[1]) << 8));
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
    return static_cast<int32_t>(machine::open_file_number(number).bytes.size());
}

void close_file(int number) { machine::commit(number, true); }

void close_all_files() {
    while (!state().files.empty()) machine::commit(state().files.begin()->first, true);
}

}  // namespace pc
