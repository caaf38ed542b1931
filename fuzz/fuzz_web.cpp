// The page's share-link and upload rules (platform/web/file_checks.h), built
// natively. The link's payload is inflated here by zlib, as the browser's
// DecompressionStream does in the page, never beyond the largest file a
// link can carry.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/dos_name.h"
#include "fuzz/fuzz_checks.h"
#include "platform/web/file_checks.h"

namespace fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Raw DEFLATE to at most `limit` bytes; nothing when it does not inflate,
// goes beyond or leaves bytes after its end (the browser refuses those too).
std::optional<Bytes> inflate_raw(const Bytes& packed, std::size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    Bytes out(limit + 1);
    z.next_in = const_cast<Bytes::value_type*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const bool whole = status == Z_STREAM_END && z.avail_in == 0 && z.total_out <= limit;
    out.resize(z.total_out);
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

Bytes deflate_raw(std::span<const std::uint8_t> bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<std::uint8_t*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Failure accepted_only_if_sound(std::string_view name, std::size_t size) {
    if (!formats::is_dos_name(name)) return "accepted a name DOS cannot hold";
    if (auto why = pc::web::name_refusal(name)) return "accepted a name the name rule refuses: " + *why;
    const auto kind = pc::web::known_kind(name);
    if (kind && size != kind->size) return "accepted a file of the wrong size for its kind";
    if (!kind && size > pc::web::kLargestOtherFile) return "accepted a file larger than 1 MiB";
    return std::nullopt;
}

}  // namespace

// A fragment as the address gives it: whatever the page adds is of a kind
// the programs read, has that kind's size and matches its check; and a link
// made of that file reads back the same.
Failure share_link_decode(Input input) {
    auto parsed = pc::web::parse_share_link(as_text(input));
    const auto* link = std::get_if<pc::web::SharedFile>(&parsed);
    if (!link) return std::nullopt;
    const auto bytes = inflate_raw(link->packed, pc::web::kLargestSharedFile);
    if (!bytes) return std::nullopt;
    if (pc::web::shared_file_refusal(*link, *bytes)) return std::nullopt;
    if (!pc::web::known_kind(link->name)) return "added a file of no known kind";
    if (link->crc && pc::web::crc32(*bytes) != *link->crc) return "added a file whose check does not match";
    if (auto failure = accepted_only_if_sound(link->name, bytes->size())) return failure;
    const std::string again = pc::web::make_share_link(link->name, *bytes, deflate_raw(*bytes));
    auto reread = pc::web::parse_share_link(again);
    const auto* back = std::get_if<pc::web::SharedFile>(&reread);
    if (!back || back->name != link->name || back->crc != pc::web::crc32(*bytes))
        return "a made link does not read back";
    const auto rebytes = inflate_raw(back->packed, pc::web::kLargestSharedFile);
    if (!rebytes || *rebytes != *bytes || pc::web::shared_file_refusal(*back, *rebytes)) {
        return "a made link does not carry its file";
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
