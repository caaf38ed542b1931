// What the page lets into a game folder, and how a share link carries a
// file: the same rules natively (where they are tested and fuzzed) and in
// the page (a small module of its own). No file system here: names, sizes
// and bytes only.
//
// A share link's fragment is  #file=NAME:CRC:PAYLOAD  with NAME
// percent-encoded, CRC the CRC-32 of the file as 8 hex digits and PAYLOAD
// the file compressed as raw DEFLATE in base64url. Links made before the
// check was added (#file=NAME:PAYLOAD) are still read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pc::web {

// A kind of file the programs read, with the one size they take.
struct FileKind {
    std::string_view what;  // "a scenario (.sen)"
    std::size_t size;
};

// The kind of a name (by its extension, or the name itself for the support
// programs), or nothing for a file the programs do not read.
std::optional<FileKind> known_kind(std::string_view name);

// Any file besides the known kinds is kept up to this size.
constexpr std::uint64_t kLargestOtherFile = 1 << 20;
// No known kind is larger: a link's file never inflates beyond this.
constexpr std::size_t kLargestSharedFile = 12312;

// Why a name cannot be a file of the folder (not 8.3, characters DOS does
// not take or a DOS device), or nothing.
std::optional<std::string> name_refusal(std::string_view name);
// Why a file of this name and size cannot go into the folder, or nothing.
std::optional<std::string> upload_refusal(std::string_view name, std::uint64_t size);

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

struct SharedFile {
    std::string name;
    std::optional<std::uint32_t> crc;  // none in a link made before the check
    std::vector<std::uint8_t> packed;  // raw DEFLATE
};

// The parts of a fragment ("#file=..."), or why it is damaged.
std::variant<SharedFile, std::string> parse_share_link(std::string_view fragment);
// Once the payload is inflated: why the file cannot be added, or nothing.
// A check that does not match gives "this link is damaged".
std::optional<std::string> shared_file_refusal(const SharedFile& link, std::span<const std::uint8_t> bytes);
// "Nothing was added: this link is damaged (why)."
std::string damaged(std::string_view why);
// The fragment that carries a file (packed: its raw DEFLATE).
std::string make_share_link(std::string_view name, std::span<const std::uint8_t> bytes,
                            std::span<const std::uint8_t> packed);

}  // namespace pc::web
