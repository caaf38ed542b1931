/*
 * Turns a file into the text of a share link and reads such a text back, giving a phrase for the
 * user when something is wrong. Reading takes two steps: parse_share_link splits a fragment into
 * name, optional check and packed bytes, then the caller inflates those bytes and hands them with
 * the parsed link to shared_file_refusal, which looks at the check before the name, kind and size.
 * Making a link goes the other way with the same check function and the same alphabet, so both
 * directions must change together.
 */
#include "formats/share_link.h"

#include <cctype>
#include <cstring>

#include "formats/crc32.h"
#include "formats/folder_files.h"

namespace formats {

namespace {

constexpr std::string_view kLinkStart = "#file=";
// A known kind's file packs into far fewer characters than this.
constexpr std::size_t kLongestPayload = 20000;

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "A%4" i is 1 and 1 + 2 reaches the size 3, so
        // the cut escape is refused before text[i + 2] is read.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::optional<std::vector<std::uint8_t>> from_base64url(std::string_view text) {
    // Four characters carry three bytes, and a rest of two or three carries one or two. A single
    // one left over has 6 bits, too few for a byte, so no encoder ends that way.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const auto at = kBase64Url.find(c);
        if (at == std::string_view::npos) return std::nullopt;
        // The word is not cleared between bytes: older bits drop off its top and just the lowest
        // count of them still matter. For "QQ" (16, 16) the second round makes 1040 with 12 bits,
        // gives 1040 >> 4 = 65 and leaves four zero bits.
        bits = bits << 6 | static_cast<std::uint32_t>(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count & 0xFF));
        }
    }
    // The bits left over must be zero, as an encoder leaves them.
    if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return out;
}

std::string to_base64url(std::span<const std::uint8_t> bytes) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::uint8_t b : bytes) {
        bits = bits << 8 | b;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += kBase64Url[bits >> count & 0x3F];
        }
    }
    // The last bits are moved up to fill six, with the zeros below them that from_base64url
    // insists on. The byte 65 gives 65 >> 2 = 16, then 65 << 4 & 63 = 16, so "QQ" without padding.
    if (count > 0) out += kBase64Url[bits << (6 - count) & 0x3F];
    return out;
}

std::string percent_encoded(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // A ':' must be escaped, since parse_share_link ends the name at the first raw one. The
        // test for u < 128 keeps the bytes of non-ASCII letters escaped whatever the locale says
        // of them.
        if ((u < 128 && std::isalnum(u)) || std::strchr("-_.!~'()", c) != nullptr) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

}  // namespace

std::string damaged(std::string_view why) { return "this link is damaged (" + std::string(why) + ")"; }

std::uint32_t share_link_check(std::string_view name, std::span<const std::uint8_t> bytes) {
    const std::uint8_t zero = 0;
    // The 0 byte marks where the name ends: without it the name "AB" with the file "C" and the
    // name "A" with the file "BC" would share one check.
    const std::uint32_t of_name = crc32({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    return crc32(bytes, crc32({&zero, 1}, of_name));
}

std::optional<std::string_view> share_link_fragment(std::string_view address) {
    const auto at = address.find(kLinkStart);
    if (at == std::string_view::npos) return std::nullopt;
    return address.substr(at);
}

std::variant<SharedFile, std::string> parse_share_link(std::string_view fragment) {
    if (fragment.substr(0, kLinkStart.size()) != kLinkStart) return damaged("it is not a file link");
    fragment.remove_prefix(kLinkStart.size());
    const auto first = fragment.find(':');
    if (first == std::string_view::npos) return damaged("it has no file in it");
    SharedFile link;
    const auto name = percent_decoded(fragment.substr(0, first));
    if (!name || name->empty()) return damaged("its file name is cut");
    link.name = *name;
    std::string_view rest = fragment.substr(first + 1);
    // The base64url alphabet has no ':', so a second one can only close the check. Without it the
    // link is of the form that has none, and crc stays empty. A third ':' stays in the data and
    // fails its decoding.
    const auto second = rest.find(':');
    if (second != std::string_view::npos) {
        const std::string_view crc = rest.substr(0, second);
        if (crc.size() != 8) return damaged("its check is cut");
        std::uint32_t value = 0;
        for (char c : crc) {
            const int digit = hex_value(c);
            if (digit < 0) return damaged("its check is changed");
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        link.crc = value;
        rest.remove_prefix(second + 1);
    }
    if (rest.empty() || rest.size() > kLongestPayload) return damaged("its data is cut or too long");
    auto packed = from_base64url(rest);
    if (!packed) return damaged("its data is changed");
    link.packed = std::move(*packed);
    return link;
}

LinkCheck link_check(const SharedFile& link, std::span<const std::uint8_t> bytes) {
    if (!link.crc) return LinkCheck::none;
    if (*link.crc == share_link_check(link.name, bytes)) return LinkCheck::name_and_file;
    if (*link.crc == crc32(bytes)) return LinkCheck::file_only;
    return LinkCheck::broken;
}

std::optional<std::string> shared_file_refusal(const SharedFile& link, std::span<const std::uint8_t> bytes) {
    const LinkCheck check = link_check(link, bytes);
    // The check comes first, so a link changed on the way is reported as damaged and not blamed on
    // the name or size it now seems to have.
    if (check == LinkCheck::broken) return damaged("its check does not match");
    if (auto why = name_refusal(link.name)) return "the link's " + *why;
    const auto kind = known_kind(link.name);
    if (!kind) return "the link does not hold a scenario, palette or support file";
    if (bytes.size() != kind->size) {
        // Without a check a wrong size is the one sign of a cut link. With a matching check the
        // bytes are those the link was made from, so the message names the file's size instead.
        if (check == LinkCheck::none) return damaged("its file is " + std::to_string(bytes.size()) + " bytes");
        return "the link's " + quoted(link.name) + " is " + std::to_string(bytes.size()) + " bytes, and " +
               std::string(kind->what) + " is " + std::to_string(kind->size);
    }
    return std::nullopt;
}

std::string make_share_link(std::string_view name, std::span<const std::uint8_t> bytes,
                            std::span<const std::uint8_t> packed) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::uint32_t crc = share_link_check(name, bytes);
    std::string hex(8, '0');
    // The highest digit comes first: i = 0 shifts by 28 and i = 7 by 0. Leading zeros are kept,
    // because parse_share_link accepts exactly eight digits.
    for (int i = 0; i < 8; ++i) hex[static_cast<std::size_t>(i)] = kHex[crc >> (28 - 4 * i) & 15];
    return std::string(kLinkStart) + percent_encoded(name) + ":" + hex + ":" + to_base64url(packed);
}

}  // namespace formats
