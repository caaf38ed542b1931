// Files that only their owner may read, written whole or not at all: the
// building blocks of the backups and the session journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace state {

using Bytes = std::vector<std::byte>;

// Creates the folder and any missing parent, each new one 0700. False with
// `error` set when it cannot, or when something not a folder has the name.
bool make_private_folder(const std::string& path, std::string& error);

// Writes `bytes` as `folder`/`name` (mode 0600) through a temporary file
// beside it (".NAME.XXXXXX", locked while it is written), flushed before it
// takes the name. Never replaces a file that is there already: false with
// `exists` set then. The temporaries that killed writers left in the folder
// go first.

bool write_new_private_file(const std::string& folder, const std::string& name, std::span<const std::byte> bytes,
                            std::string& error, bool& exists);
// The same with the content written by `fill` into the temporary file's
// descriptor (false, with errno set, when that failed).
using FillFile = std::function<bool(int fd)>;
bool write_new_private_file(const std::string& folder, const std::string& name, const FillFile& fill,
                            std::string& error, bool& exists);

// Whether two regular files hold the same bytes, read a piece at a time.
bool same_contents(const std::string& a, const std::string& b);

// An entry name of the temporaries' pattern.
bool is_private_temporary(std::string_view entry);

// A regular file's whole contents, at most `limit` bytes; nothing with
// `error` set otherwise.
std::optional<Bytes> read_regular_file(const std::string& path, std::uint64_t limit, std::string& error);

// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> folder_entries(const std::string& path);

// The byte written as two hex digits at text[at]; nothing unless both are
// hex digits.
std::optional<unsigned char> hex_byte_at(const std::string& text, std::size_t at);

// The file system path of `name` inside `folder`.
std::string join(const std::string& folder, const std::string& name);

}  // namespace state
