#include "tools/json.h"

#include <cstdio>

#include "shared/formats/code_page_437.h"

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
        out += u_escape(shared::formats::code_page_437(static_cast<unsigned char>(c)));
    });
}

std::string json_name(std::string_view name) {
    return json_quoted(name, [](std::string& out, char c) { out += c; });
}

}  // namespace tools
