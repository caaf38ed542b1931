// Image files: a 7-byte header (id 0xFD, segment, offset, length N) and then
// N bytes, loaded into a caller's buffer or saved from one. A load reads
// only the header and the bytes the destination takes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

#include "files/file_io.h"
#include "formats/dos_name.h"
#include "formats/image_file.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/folder_changes.h"
#include "platform/pc/machine_state.h"

namespace pc {

namespace {

// Exactly bytes.size() bytes from `at`, or the program ends.
void read_exactly(int fd, std::span<std::byte> bytes, off_t at) {
    const ssize_t got = files::read_at(fd, bytes, at);
    if (got < 0) fatal_error(Error::PathFileAccess);
    if (static_cast<std::size_t>(got) < bytes.size()) fatal_error(Error::BadFileMode);  // shorter than a moment ago
}

}  // namespace

void load_image_file(std::string_view name, std::span<std::byte> destination) {
    if (!formats::is_dos_name(name)) fatal_error(Error::PathFileAccess);
    using Kind = machine::DosFile::Kind;
    const machine::DosFile found = machine::resolve_dos_file(name);
    if (found.kind == Kind::Missing) fatal_error(Error::FileNotFound);
    if (found.kind == Kind::NotAFile) fatal_error(Error::PathFileAccess);
    if (found.kind == Kind::Empty) fatal_error(Error::BadFileMode);
    const machine::Descriptor fd = machine::open_for_reading(found.entry);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fatal_error(Error::PathFileAccess);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size < formats::kImageHeaderSize) fatal_error(Error::BadFileMode);
    std::byte header[formats::kImageHeaderSize];
    read_exactly(fd.get(), header, 0);
    const std::size_t length = formats::image_data_length(header);
    if (size < formats::kImageHeaderSize + length) fatal_error(Error::BadFileMode);
    // Only what the destination holds: nothing is ever written past it. The
    // bytes go in only when all of them were read.
    const std::size_t count = std::min(length, destination.size());
    std::vector<std::byte> data(count);
    read_exactly(fd.get(), data, formats::kImageHeaderSize);
    std::copy(data.begin(), data.end(), destination.begin());
}

void save_image_file(std::string_view name, std::span<const std::byte> data) {
    if (!formats::is_dos_name(name)) fatal_error(Error::PathFileAccess);
    if (data.size() > 0xFFFF) fatal_error(Error::IllegalFunctionCall);
    const std::vector<std::byte> bytes = formats::encode_image_file(data);
    const machine::DosFile found = machine::resolve_dos_file(name);
    if (found.kind == machine::DosFile::Kind::NotAFile) fatal_error(Error::PathFileAccess);
    if (const auto failure = machine::replace_file(found.entry.name, bytes)) fatal_error(*failure);
    machine::file_written(found.dos_name);
}

}  // namespace pc
