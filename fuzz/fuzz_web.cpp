// The share links' codec (formats/share_link.h) and the page's upload rules
// (platform/web/file_checks.h), built natively. The link's payload is
// inflated here by zlib, as the browser's DecompressionStream does in the
// page, never beyond the largest file a link can carry.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/dos_name.h"
#include "formats/folder_files.h"
#include "formats/share_link.h"
#include "formats/zlib_deflate.h"
#include "fuzz/fuzz_checks.h"
#include "platform/web/file_checks.h"

namespace fuzz {

namespace {

Failure accepted_only_if_sound(std::string_view name, std::size_t size) {
    if (!formats::is_dos_name(name)) return "accepted a name DOS cannot hold";
    if (auto why = formats::name_refusal(name)) return "accepted a name the name rule refuses: " + *why;
    const auto kind = formats::known_kind(name);
    if (kind && size != kind->size) return "accepted a file of the wrong size for its kind";
    if (!kind && size > pc::web::kLargestOtherFile) return "accepted a file larger than 1 MiB";
    return std::nullopt;
}

}  // namespace

// A fragment as the address gives it: whatever the page adds is of a kind
// the programs read, has that kind's size and matches its check; and a link
// made of that file reads back the same.
Failure share_link_decode(Input input) {
    auto parsed = formats::parse_share_link(as_text(input));
    const auto* link = std::get_if<formats::SharedFile>(&parsed);
    if (!link) return std::nullopt;
    const auto bytes = formats::zlib_inflate_raw(link->packed, formats::kLargestSharedFile);
    if (!bytes) return std::nullopt;
    if (formats::shared_file_refusal(*link, *bytes)) return std::nullopt;
    if (!formats::known_kind(link->name)) return "added a file of no known kind";
    if (formats::link_check(*link, *bytes) == formats::LinkCheck::broken) return "added a file whose check fails";
    if (auto failure = accepted_only_if_sound(link->name, bytes->size())) return failure;
    const auto packed = formats::zlib_deflate_raw(*bytes);
    if (!packed) return "a file does not deflate";
    const std::string again = formats::make_share_link(link->name, *bytes, *packed);
    auto reread = formats::parse_share_link(again);
    const auto* back = std::get_if<formats::SharedFile>(&reread);
    if (!back || back->name != link->name || back->crc != formats::share_link_check(link->name, *bytes))
        return "a made link does not read back";
    const auto rebytes = formats::zlib_inflate_raw(back->packed, formats::kLargestSharedFile);
    if (!rebytes || *rebytes != *bytes || formats::shared_file_refusal(*back, *rebytes) ||
        formats::link_check(*back, *rebytes) != formats::LinkCheck::name_and_file) {
        return "a made link does not carry its file and its name";
    }
    return std::nullopt;
}

// Four bytes of size (little-endian), then the name: an upload the page
// takes is one the PC can hold.
Failure upload_check(Input input) {
    if (input.size() < 4) return std::nullopt;
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | std::to_integer<std::uint8_t>(input[static_cast<std::size_t>(i)]);
    const std::string name = as_text(input.subspan(4));
    if (pc::web::upload_refusal(name, size)) return std::nullopt;
    return accepted_only_if_sound(name, size);
}

namespace {

constexpr std::array kEntries = {
    Entry{"share_link", &share_link_decode},
    Entry{"upload_check", &upload_check},
};

}  // namespace

std::span<const Entry> web_entries() { return kEntries; }

}  // namespace fuzz
