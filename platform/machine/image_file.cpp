// Image files: a 7-byte header (id 0xFD, segment, offset, length N) and then
// N bytes, loaded into a caller's buffer or saved from one.
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/machine/dos_names.h"
#include "platform/machine/machine_state.h"
#include "platform/machine/safe_write.h"

namespace pc {

namespace {

constexpr std::size_t kHeaderSize = 7;
constexpr uint8_t kImageId = 0xFD;

}  // namespace

void load_image_file(std::string_view name, std::span<std::byte> destination) {
    if (!machine::is_valid_dos_name(name)) fatal_error(Error::PathFileAccess);
    const auto found = machine::resolve_dos_name(name);
    if (!found) fatal_error(Error::FileNotFound);
    std::ifstream in(*found, std::ios::binary);
    if (!in) fatal_error(Error::PathFileAccess);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fatal_error(Error::PathFileAccess);
    if (file.size() < kHeaderSize) fatal_error(Error::BadFileMode);
    const std::size_t length = static_cast<uint8_t>(file[5]) | (static_cast<uint8_t>(file[6]) << 8);
    if (file.size() < kHeaderSize + length) fatal_error(Error::BadFileMode);
    // Only what the destination holds: nothing is ever written past it.
    const std::size_t count = std::min(length, destination.size());
    for (std::size_t i = 0; i < count; ++i) destination[i] = static_cast<std::byte>(file[kHeaderSize + i]);
}

void save_image_file(std::string_view name, std::span<const std::byte> data) {
    if (!machine::is_valid_dos_name(name)) fatal_error(Error::PathFileAccess);
    if (data.size() > 0xFFFF) fatal_error(Error::IllegalFunctionCall);
    const auto length = static_cast<uint16_t>(data.size());
    // Segment and offset: nothing here loads by them, so both are 0.
    std::vector<std::byte> bytes = {std::byte{kImageId}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0},
                                    static_cast<std::byte>(length & 0xFF), static_cast<std::byte>(length >> 8)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::string target(name);
    if (!target.empty() && target.back() == '.') target.pop_back();
    if (const auto found = machine::resolve_dos_name(name)) target = *found;
    if (const auto failure = machine::replace_file(target, bytes)) fatal_error(*failure);
}

}  // namespace pc
