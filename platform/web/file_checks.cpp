#include "platform/web/file_checks.h"

#include <array>
#include <cctype>
#include <cstring>

#include "formats/dos_name.h"

namespace pc::web {

namespace {

constexpr std::string_view kLinkStart = "#file=";
// A known kind's file packs into far fewer characters than this.
constexpr std::size_t kLongestPayload = 20000;
constexpr std::string_view kDamaged = "Nothing was added: this link is damaged";

// The characters DOS takes in a name that every browser and system can
// also spell: letters, digits and these marks.
constexpr std::string_view kNameMarks = "!#$%&'()-@^_`{}~";
constexpr std::string_view kNameRule = "only A\u2013Z, 0\u20139 and ! # $ % & ' ( ) - @ ^ _ ` { } ~ in names";

// The devices DOS opens in place of a file of the same base name.
constexpr std::array<std::string_view, 13> kDevices = {"CON",  "PRN",  "AUX",  "NUL",  "COM1",   "COM2",   "COM3",
                                                       "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$", "CONFIG$"};

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool ends_with_ignoring_case(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && same_ignoring_case(name.substr(name.size() - end.size()), end);
}

bool allowed_in_name(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 128 && std::isalnum(u)) || kNameMarks.find(c) != std::string_view::npos;
}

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
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const auto at = kBase64Url.find(c);
        if (at == std::string_view::npos) return std::nullopt;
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
    if (count > 0) out += kBase64Url[bits << (6 - count) & 0x3F];
    return out;
}

std::string percent_encoded(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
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

std::string damaged(std::string_view why) { return std::string(kDamaged) + " (" + std::string(why) + ")."; }

std::optional<FileKind> known_kind(std::string_view name) {
    if (ends_with_ignoring_case(name, ".sen")) return FileKind{"a scenario (.sen)", 1092};
    if (ends_with_ignoring_case(name, ".pal")) return FileKind{"a palette (.PAL)", 876};
    if (ends_with_ignoring_case(name, ".fnt")) return FileKind{"a font (.FNT)", 12295};
    if (same_ignoring_case(name, "pellicor.com")) return FileKind{"the mode program pellicor.com", 12312};
    if (same_ignoring_case(name, "tolmere.dat")) return FileKind{"the game's Tolmere.dat", 84};
    return std::nullopt;
}

std::optional<std::string> name_refusal(std::string_view name) {
    const std::string what = quoted(name) + " is not a DOS file name (";
    const auto dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    for (char c : name) {
        if (c != '.' && !allowed_in_name(c)) return what + std::string(kNameRule) + ")";
    }
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos ||
        (dot != std::string_view::npos && ext.empty()) || !formats::is_dos_name(name)) {
        return what + "up to 8 characters, a dot and up to 3 more)";
    }
    for (std::string_view device : kDevices) {
        if (same_ignoring_case(base, device)) return what + std::string(device) + " is a DOS device)";
    }
    return std::nullopt;
}

std::optional<std::string> upload_refusal(std::string_view name, std::uint64_t size) {
    if (auto why = name_refusal(name)) return *why + ": not added.";
    if (const auto kind = known_kind(name)) {
        if (size != kind->size) {
            return quoted(name) + " is " + std::to_string(size) + " bytes, and " + std::string(kind->what) + " is " +
                   std::to_string(kind->size) + ": not added.";
        }
    } else if (size > kLargestOtherFile) {
        return quoted(name) + " is larger than 1 MiB: not added.";
    }
    return std::nullopt;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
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

std::optional<std::string> shared_file_refusal(const SharedFile& link, std::span<const std::uint8_t> bytes) {
    if (link.crc && crc32(bytes) != *link.crc) return damaged("its check does not match");
    if (auto why = name_refusal(link.name)) return "Nothing was added: the link's " + *why + ".";
    const auto kind = known_kind(link.name);
    if (!kind) return "Nothing was added: the link does not hold a scenario, palette or support file.";
    if (bytes.size() != kind->size) {
        if (!link.crc) return damaged("its file is " + std::to_string(bytes.size()) + " bytes");
        return "Nothing was added: the link's " + quoted(link.name) + " is " + std::to_string(bytes.size()) +
               " bytes, and " + std::string(kind->what) + " is " + std::to_string(kind->size) + ".";
    }
    return std::nullopt;
}

std::string make_share_link(std::string_view name, std::span<const std::uint8_t> bytes,
                            std::span<const std::uint8_t> packed) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::uint32_t crc = crc32(bytes);
    std::string hex(8, '0');
    for (int i = 0; i < 8; ++i) hex[static_cast<std::size_t>(i)] = kHex[crc >> (28 - 4 * i) & 15];
    return std::string(kLinkStart) + percent_encoded(name) + ":" + hex + ":" + to_base64url(packed);
}

}  // namespace pc::web
