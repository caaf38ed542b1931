#include "tools/json.h"

#include <cstdint>
#include <cstdio>

#include "formats/code_page_437.h"

namespace tools {

namespace {

std::string u_escape(unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    return text;
}

// Control bytes as \u escapes, the bytes above 127 by `other`.
template <typename Other>
std::string json_quoted(std::string_view bytes, Other other) {
    return quoted_with(bytes, [&](std::string& out, unsigned char u) {
        if (u < 128) {
            out += u_escape(u);
        } else {
            other(out, static_cast<char>(u));
        }
    });
}

}  // namespace

std::string quoted_with(std::string_view bytes, const std::function<void(std::string&, unsigned char)>& escape) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u >= 32 && u <= 126) {
            out += c;
        } else {
            escape(out, u);
        }
    }
    return out + "\"";
}

std::string json_game_text(std::string_view bytes) {
    return json_quoted(bytes, [](std::string& out, char c) {
        out += u_escape(formats::code_page_437(static_cast<unsigned char>(c)));
    });
}

namespace {

// The length of the valid UTF-8 sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF), with its code point; 0 when there is none.
std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Walks a host text: `plain` gets each run of valid, printable UTF-8 (as
// bytes), `special` each control character (its code point) or byte that
// is no part of valid UTF-8 (`invalid` set).
template <typename Plain, typename Special>
void walk_host_text(std::string_view text, Plain plain, Special special) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(text, at, code);
        if (length == 0) {
            special(static_cast<unsigned char>(text[at]), true);
            ++at;
        } else if (is_control(code)) {
            special(code, false);
            at += length;
        } else {
            plain(text.substr(at, length));
            at += length;
        }
    }
}

}  // namespace

std::string json_name(std::string_view name) {
    std::string out = "\"";
    walk_host_text(
        name,
        [&](std::string_view bytes) {
            if (bytes == "\"" || bytes == "\\") out += '\\';
            out += bytes;
        },
        [&](char32_t code, bool invalid) {
            out += u_escape(invalid ? formats::code_page_437(static_cast<uint8_t>(code)) : code);
        });
    return out + "\"";
}

std::string terminal_text(std::string_view text) {
    std::string out;
    walk_host_text(
        text,
        [&](std::string_view bytes) {
            if (bytes == "\\") out += '\\';
            out += bytes;
        },
        [&](char32_t code, bool invalid) {
            // A C1 control came as valid UTF-8: \u, so it cannot pass for a byte.
            char hex[16];
            if (invalid || code < 0x80) {
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(code));
            } else {
                std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(code));
            }
            out += hex;
        });
    return out;
}

}  // namespace tools
