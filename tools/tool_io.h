// What every drevin command shares: reading an input file whole, writing an
// output file safely, and picking options out of the command's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_file.h"
#include "formats/text_lines.h"

namespace tools {

// Exit codes: 0 done; 1 a bad file (one that cannot be read or written, is
// not of the kind asked for, or in which a check found something); 2 the
// command line was wrong.
constexpr int kExitOk = 0;
constexpr int kExitFindings = 1;
constexpr int kExitBadFile = 1;
constexpr int kExitTrouble = 2;

using Bytes = std::vector<std::byte>;

// "-" names the standard input where a file is read and the standard output
// where one is written.
bool is_standard_stream(const std::string& path);
// Every name drevin prints, in a listing, a report or a message, goes
// through terminal_text (tools/json.h), the one quoting of names: a
// folder's ESC or C1 bytes never reach the terminal raw. These name a path
// read from or written to ("standard input" or "standard output" for "-").
std::string shown_name(const std::string& path);
std::string shown_output(const std::string& path);

// What a command reads: the kind's name for messages ("a scenario") and the
// most bytes a file of it can hold.
struct InputKind {
    const char* name;
    std::uint64_t most_bytes;
};
// Far beyond any of the game's own files (the font, the largest, has 12 295
// bytes), so that a check still sees a file with a few bytes too many.
constexpr std::uint64_t kLargestGameFile = 1024 * 1024;
extern const InputKind kScenarioInput, kPaletteInput, kFontInput;
extern const InputKind kColourInput;  // pal import: a paint program's palette or a PNG
extern const InputKind kScenarioTextInput, kFontTextInput;

// The whole file, or nothing with `error` set to why ("cannot read: No such
// file or directory", "not a scenario: 1073741824 bytes"). It is opened as
// the editors open their files: never blocking, and only a regular file.
// Nothing longer than the kind can hold is read, from "-" neither.
std::optional<Bytes> read_file(const std::string& path, const InputKind& kind, std::string& error);
// The file as text.
std::optional<std::string> read_text_file(const std::string& path, const InputKind& kind, std::string& error);

// Writing a file safely (files/output_file.h), as every command does.
using files::DeferredFolderSync;
using files::is_exists_error;
using files::write_output;

// write_output, or the bytes on `out` when the path is "-".
bool write_result(const std::string& path, std::span<const std::byte> bytes, bool force, std::ostream& out,
                  std::string& error);
bool write_result(const std::string& path, const std::string& text, bool force, std::ostream& out, std::string& error);
using formats::split_lines;

// The words of one command split into options and the rest. `valued` names
// the options that take the next word as their value ("-o", "--to", ...),
// `flags` those that stand alone ("--force", ...).
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // in order given
    std::string error;                                         // set when the words do not parse

    bool has(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
};
Arguments parse_arguments(std::span<const std::string> words, const std::set<std::string>& valued,
                          const std::set<std::string>& flags);

// "drevin: MESSAGE" on `err`, then the code. A usage slip (kExitTrouble)
// is that one line with " (see --help)" added, unless it already points
// to a --help.
int fail(std::ostream& err, const std::string& message, int code = kExitFindings);

// A line of progress ("wrote OUT.png (320 x 200)") on the standard error,
// where messages go, unless the command was given --quiet.
void progress(const Arguments& args, std::ostream& err, const std::string& line);

// The end of every command: the standard output flushed and checked, so a
// report that could not be written (a full disk, a closed pipe) is never
// taken for a success: then one line on standard error, and status 1 for
// a command that had succeeded.
int finish_standard_output(int code);

// What a check found in a file: where, and what is wrong.
struct Finding {
    std::size_t offset;  // byte offset in the file
    std::string message;
    bool operator==(const Finding&) const = default;
};

// The check commands: each file's findings as "FILE: offset N: ..." lines,
// or "FILE: ok"; with --json one array of {"file", "ok", "findings"} objects
// (an unreadable file has "error" instead). Exit 0 when clean, 1 when
// anything was found or a file cannot be read.
int check_files(const Arguments& args, const std::string& usage, const InputKind& kind, std::ostream& out,
                std::ostream& err, const std::function<std::vector<Finding>(const Bytes&)>& check);

// The from-text commands: one text file in, the file `convert` makes of it
// written to -o, and "wrote FILE (N bytes)" (nothing for -o -, the
// standard output).
// A converter gives the bytes, or nothing with `error` set; either way it
// may add warnings ("line N: warning: ...") about odd but accepted values.
using TextConverter = std::function<std::optional<Bytes>(const std::string& text, std::string& error,
                                                         std::vector<std::string>& warnings)>;
int convert_text_file(const Arguments& args, const std::string& usage, const InputKind& kind, std::ostream& out,
                      std::ostream& err, const TextConverter& convert);
// The same for one text file and its output, as a batch runs them (the
// command's --force and --quiet count).
int convert_one_text(const std::string& path, const std::string& output, const Arguments& args, const InputKind& kind,
                     std::ostream& out, std::ostream& err, const TextConverter& convert);

// A whole number in [low, high], or nothing.
std::optional<long> parse_number(const std::string& text, long low, long high);

}  // namespace tools
