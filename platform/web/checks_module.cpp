// The page's own small module (drevin_checks.js): the rules of
// file_checks.h for uploads and share links, called from the page's main
// thread whatever the program's module is doing. Texts come back as C
// strings that stay valid until the next call.
#include <emscripten.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/web/file_checks.h"

namespace {

std::string g_text;
pc::web::SharedFile g_link;

const char* text(std::string value) {
    g_text = std::move(value);
    return g_text.c_str();
}

std::span<const std::uint8_t> bytes_at(const std::uint8_t* at, int size) {
    return {at, static_cast<std::size_t>(size > 0 ? size : 0)};
}

}  // namespace

// Why the upload is refused, or "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_upload_refusal(const char* name, double size) {
    const auto why = pc::web::upload_refusal(name, size < 0 ? UINT64_MAX : static_cast<std::uint64_t>(size));
    return text(why.value_or(""));
}

// Reads a fragment: "" and its parts kept for the three calls below, or
// why it is damaged.
extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_parse_link(const char* fragment) {
    auto parsed = pc::web::parse_share_link(fragment);
    if (auto* why = std::get_if<std::string>(&parsed)) return text(*why);
    g_link = std::get<pc::web::SharedFile>(std::move(parsed));
    return text("");
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_link_name() { return g_link.name.c_str(); }
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* checks_link_packed() { return g_link.packed.data(); }
extern "C" EMSCRIPTEN_KEEPALIVE int checks_link_packed_size() { return static_cast<int>(g_link.packed.size()); }
extern "C" EMSCRIPTEN_KEEPALIVE int checks_largest_shared_file() {
    return static_cast<int>(pc::web::kLargestSharedFile);
}

// The inflated file of a link: "" when it may be added, or why not (a size
// below 0: it did not inflate). The fragment is read again, so calls for
// two links at once cannot mix them up.
extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_link_refusal(const char* fragment, const std::uint8_t* bytes,
                                                                int size) {
    auto parsed = pc::web::parse_share_link(fragment);
    if (auto* why = std::get_if<std::string>(&parsed)) return text(*why);
    if (size < 0) return text(pc::web::damaged("its data is changed"));
    return text(
        pc::web::shared_file_refusal(std::get<pc::web::SharedFile>(parsed), bytes_at(bytes, size)).value_or(""));
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_make_link(const char* name, const std::uint8_t* bytes, int size,
                                                             const std::uint8_t* packed, int packed_size) {
    return text(pc::web::make_share_link(name, bytes_at(bytes, size), bytes_at(packed, packed_size)));
}
