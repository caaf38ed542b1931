// A share link carries one file of a game folder in its address's fragment:
//
//   #file=NAME:CHECK:PAYLOAD
//
// NAME percent-encoded; CHECK the CRC-32, as 8 hex digits, of the name's
// bytes, a 0 byte and the file's bytes, so a link whose name or file was
// changed on the way is found out; PAYLOAD the file as raw DEFLATE in
// base64url. Two older forms are still read: a check of the file alone
// (links made before the check covered the name) and no check at all
// (#file=NAME:PAYLOAD). The page and drevin link make and read links with
// this one codec; the DEFLATE is the caller's (zlib natively, the browser's
// own streams in the page), so no bytes are inflated here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace formats {

struct SharedFile {
    std::string name;
    std::optional<std::uint32_t> crc;  // none in a link made before the check
    std::vector<std::uint8_t> packed;  // raw DEFLATE
};

// The parts of a fragment ("#file=..."), or why it is damaged.
std::variant<SharedFile, std::string> parse_share_link(std::string_view fragment);

// The fragment of a whole address ("http://host/?program=tavorin#file=..."),
// or the address itself when it is a fragment; nothing when it has none.
std::optional<std::string_view> share_link_fragment(std::string_view address);

// What an inflated link's check vouches for.
enum class LinkCheck {
    name_and_file,  // both, as every link made now
    file_only,      // an older link: the file, not its name
    none,           // an older link still: nothing
    broken,         // it does not match: the link was changed on the way
};
LinkCheck link_check(const SharedFile& link, std::span<const std::uint8_t> bytes);

// Once the payload is inflated: why the file cannot go into a game folder
// (a broken check, a name DOS cannot take, a kind the programs do not read
// or a size that kind never has), or nothing. The reason is a phrase to
// follow "Nothing was added: " or the like.
std::optional<std::string> shared_file_refusal(const SharedFile& link, std::span<const std::uint8_t> bytes);

// "this link is damaged (why)"
std::string damaged(std::string_view why);

// The check a link made now carries.
std::uint32_t share_link_check(std::string_view name, std::span<const std::uint8_t> bytes);

// The fragment that carries a file (packed: its raw DEFLATE).
std::string make_share_link(std::string_view name, std::span<const std::uint8_t> bytes,
                            std::span<const std::uint8_t> packed);

}  // namespace formats
