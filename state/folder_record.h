// What a session's folder held when the session began: the name, size and
// hash of every file the program can see there, written as comment lines at
// the start of the session journal, so `drevin sessions resume` can build the
// folder again from the backups and the files still unchanged:
//
//   # start files: 2 (size, FNV-1a 64 hash, mode, name of each file the program can see)
//   # start file: 4352 8a2f0c61d03e5b47 0644 DREVIN.FNT
//   # start file: 0 cbf29ce484222325 0600 EMPTY.SEN
//
// (journals written before the modes were kept say "(size, FNV-1a 64 hash,
// name of ...)" and have no mode field; they are read as they are).
// The program sees the plain files whose names are DOS names (the rule of
// formats/dos_name.h; none hidden), and links to plain files in the same
// folder; names are written escaped as the journal's other texts are. A file
// that could not be read has "-" for its hash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace state {

struct RecordedFile {
    std::string name;  // the folder's own spelling
    std::uint64_t size = 0;
    std::optional<std::uint64_t> hash;  // none: it could not be read
    std::optional<unsigned> mode;       // its permission bits; none in an older journal
    bool operator==(const RecordedFile&) const = default;
};

// The files of `folder` the program can see, in the folder's own order;
// nothing with `error` set when the folder cannot be read.
std::optional<std::vector<RecordedFile>> record_folder(const std::string& folder, std::string& error);

// The journal lines of the record (an unreadable folder gives one line that
// says so).
std::vector<std::string> folder_record_lines(const std::string& folder);

// Reads the record from a journal's lines as they come; `error` says what
// is wrong with it once `done` (no record at all, one cut short, a bad line).
class FolderRecordReader {
public:
    // False when the line is no part of the record.
    bool read(std::string_view line);
    // The files, or nothing with `error` set.
    std::optional<std::vector<RecordedFile>> done(std::string& error) const;

private:
    std::optional<long> count_;
    bool with_modes_ = false;
    std::string unreadable_, bad_line_;
    std::vector<RecordedFile> files_;
};

// The size and FNV-1a 64 hash of the plain file at `path`, read in pieces;
// nothing with `error` set when it cannot be read.
struct FileHash {
    std::uint64_t size = 0, hash = 0;
};
std::optional<FileHash> hash_file(const std::string& path, std::string& error);
// Hashing in pieces: start with kFnvStart, feed each piece.
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;
std::uint64_t fnv1a_64(std::uint64_t hash, const void* bytes, std::size_t size);

}  // namespace state
