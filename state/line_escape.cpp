#include "state/line_escape.h"

#include <cstdio>
#include <optional>

#include "state/private_files.h"

namespace state {

std::string escape_for_line(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescape_line(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 't') {
            out += '\t';
        } else if (const auto value = next == 'x' ? hex_byte_at(text, i + 1) : std::nullopt) {
            out += static_cast<char>(*value);
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

}  // namespace state
