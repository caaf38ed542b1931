// The page's own small module (drevin_checks.js): the rules of
// file_checks.h for uploads and the share links' codec
// (formats/share_link.h, which drevin link uses too), called from the
// page's main thread whatever the program's module is doing. Texts come
// back as C strings that stay valid until the next call.
#include <emscripten.h>

#include <cstdint>
#include <span>
#include <string>

#include "formats/crc32.h"
#include "formats/dos_name.h"
#include "formats/folder_files.h"
#include "formats/share_link.h"
#include "platform/web/file_checks.h"

namespace {

std::string g_text;
formats::SharedFile g_link;

const char* text(std::string value) {
    g_text = std::move(value);
    return g_text.c_str();
}

// A refusal of the codec as the page says it.
const char* refusal(const std::string& why) { return text("Nothing was added: " + why + "."); }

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
    auto parsed = formats::parse_share_link(fragment);
    if (auto* why = std::get_if<std::string>(&parsed)) return refusal(*why);
    g_link = std::get<formats::SharedFile>(std::move(parsed));
    return text("");
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_link_name() { return g_link.name.c_str(); }
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* checks_link_packed() { return g_link.packed.data(); }
extern "C" EMSCRIPTEN_KEEPALIVE int checks_link_packed_size() { return static_cast<int>(g_link.packed.size()); }
extern "C" EMSCRIPTEN_KEEPALIVE int checks_largest_shared_file() {
    return static_cast<int>(formats::kLargestSharedFile);
}

// The inflated file of a link: "" when it may be added, or why not (a size
// below 0: it did not inflate). The fragment is read again, so calls for
// two links at once cannot mix them up.
extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_link_refusal(const char* fragment, const std::uint8_t* bytes,
                                                                int size) {
    auto parsed = formats::parse_share_link(fragment);
    if (auto* why = std::get_if<std::string>(&parsed)) return refusal(*why);
    if (size < 0) return refusal(formats::damaged("its data is changed"));
    const auto why = formats::shared_file_refusal(std::get<formats::SharedFile>(parsed), bytes_at(bytes, size));
    return why ? refusal(*why) : text("");
}

// What the check of a link whose file inflated to these bytes vouches for:
// 2 its name and file, 1 the file alone (an older link), 0 nothing (an
// older one still), -1 it does not match.
extern "C" EMSCRIPTEN_KEEPALIVE int checks_link_vouches(const char* fragment, const std::uint8_t* bytes, int size) {
    auto parsed = formats::parse_share_link(fragment);
    if (std::holds_alternative<std::string>(parsed)) return -1;
    switch (formats::link_check(std::get<formats::SharedFile>(parsed), bytes_at(bytes, size))) {
        case formats::LinkCheck::name_and_file: return 2;
        case formats::LinkCheck::file_only: return 1;
        case formats::LinkCheck::none: return 0;
        case formats::LinkCheck::broken: return -1;
    }
    return -1;
}

// 1 when the PC takes this as a file name (the folder's listing shows it).
extern "C" EMSCRIPTEN_KEEPALIVE int checks_is_dos_name(const char* name) { return formats::is_dos_name(name) ? 1 : 0; }

// The name as DOS compares it (the page's records are keyed by it).
extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_dos_key(const char* name) { return text(formats::dos_key(name)); }

// The one CRC-32 (a .zip entry's check).
extern "C" EMSCRIPTEN_KEEPALIVE double checks_crc32(const std::uint8_t* bytes, int size) {
    return formats::crc32(bytes_at(bytes, size));
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* checks_make_link(const char* name, const std::uint8_t* bytes, int size,
                                                             const std::uint8_t* packed, int packed_size) {
    return text(formats::make_share_link(name, bytes_at(bytes, size), bytes_at(packed, packed_size)));
}
