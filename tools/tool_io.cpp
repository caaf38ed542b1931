/*
 * Takes a command from its split words to its exit code: the words are sorted into options and
 * file names, an input is read whole within its kind's limit, a caller's check or converter works
 * on the bytes, and the result goes to a file or the given stream. The reading and writing helpers
 * report failure as an empty optional or false, with the reason in `error`; the command-level
 * functions turn that into a message and a code. Stream writes are not checked where they happen,
 * so finish_standard_output has to run after the last output.
 */
#include "tools/tool_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/stat.h>

#include "files/regular_files.h"
#include "files/temp_files.h"
#include "tools/json.h"

namespace fs = std::filesystem;

namespace tools {

// Only the bare "-" matches, so "./-" still reaches a file of that name.
bool is_standard_stream(const std::string& path) { return path == "-"; }

std::string shown_name(const std::string& path) {
    return is_standard_stream(path) ? "standard input" : terminal_text(path);
}

std::string shown_output(const std::string& path) {
    return is_standard_stream(path) ? "standard output" : terminal_text(path);
}

namespace {

// The size comes as text because a file's exact size may be known, while a read cut short can only
// say "more than N".
std::string too_long(const InputKind& kind, const std::string& size) {
    return "not " + std::string(kind.name) + ": " + size + " bytes";
}

// At most one byte more than the kind can hold, so that a longer file is
// told apart without being read whole.
std::optional<Bytes> read_at_most(int fd, const InputKind& kind, std::string& error) {
    Bytes bytes;
    std::byte block[65536];
    for (;;) {
        // Never 0 here, since the loop returns once the limit is passed; a read of 0 bytes would
        // look like the end of the input. With a limit of 1048576 and that many bytes held, room
        // is 1: one more byte refuses the input, none accepts it.
        const std::uint64_t room = kind.most_bytes + 1 - bytes.size();
        const ssize_t n = ::read(fd, block, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, room)));
        // A signal came before any data was read, so trying again loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read: ") + std::strerror(errno);
            return std::nullopt;
        }
        // An empty input gives an empty vector, not a failure, so checks and converters must cope
        // with zero bytes.
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), block, block + n);
        if (bytes.size() > kind.most_bytes) {
            error = too_long(kind, "more than " + std::to_string(kind.most_bytes));
            return std::nullopt;
        }
    }
}

}  // namespace

// The names complete the message "not a scenario: N bytes". The header's extern declarations give
// these constants external linkage; without them a namespace-scope const would be private to this
// file.
const InputKind kScenarioInput{"a scenario", kLargestGameFile};
const InputKind kPaletteInput{"a palette", kLargestGameFile};
const InputKind kFontInput{"a font", kLargestGameFile};
const InputKind kColourInput{"a colour file", 64 * 1024 * 1024};
const InputKind kScenarioTextInput{"a scenario text", 16 * 1024 * 1024};
const InputKind kFontTextInput{"a font text", 16 * 1024 * 1024};

std::optional<Bytes> read_file(const std::string& path, const InputKind& kind, std::string& error) {
    // The standard input gets no size test beforehand, and its descriptor is left open because it
    // was not opened here.
    if (is_standard_stream(path)) return read_at_most(STDIN_FILENO, kind, error);
    // As the editors open a file: never blocking on what the name is, and
    // only a regular file, as its descriptor says.
    const files::RegularFile file = files::open_regular_file(path, true);
    if (file.fd < 0) {
        error = std::string("cannot read: ") + files::why_not_opened(file);
        return std::nullopt;
    }
    std::optional<Bytes> bytes;
    // Refuses by size before reading anything. read_at_most keeps its own limit because the file
    // may grow after its size was taken. Neither branch returns, so both reach the close below.
    if (static_cast<std::uint64_t>(file.info.st_size) > kind.most_bytes) {
        error = too_long(kind, std::to_string(file.info.st_size));
    } else {
        bytes = read_at_most(file.fd, kind, error);
    }
    ::close(file.fd);
    return bytes;
}

std::optional<std::string> read_text_file(const std::string& path, const InputKind& kind, std::string& error) {
    auto bytes = read_file(path, kind, error);
    if (!bytes) return std::nullopt;
    // The length is passed along, so zero bytes inside the file are kept; line ends and encoding
    // are left as they are.
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

bool write_result(const std::string& path, std::span<const std::byte> bytes, bool force, std::ostream& out,
                  std::string& error) {
    if (!is_standard_stream(path)) return write_output(path, bytes, force, error);
    // A standard output that cannot be written is said once, at the end of
    // the command (finish_standard_output).
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return true;
}

bool write_result(const std::string& path, const std::string& text, bool force, std::ostream& out, std::string& error) {
    // The span views the string's characters without copying them, and without the terminating
    // zero.
    return write_result(path, std::as_bytes(std::span(text)), force, out, error);
}

bool Arguments::has(const std::string& name) const {
    for (const auto& option : options)
        if (option.first == name) return true;
    return false;
}

// With "-o a -o b" the result is "b". An option stored as a flag gives an empty string; nothing
// comes back only when the option is absent.
std::optional<std::string> Arguments::value(const std::string& name) const {
    std::optional<std::string> found;
    for (const auto& option : options)
        if (option.first == name) found = option.second;  // the last one given counts
    return found;
}

// Stops at the first bad word and returns what was gathered so far, so `error` must be looked at
// before the rest is used.
Arguments parse_arguments(std::span<const std::string> words, const std::set<std::string>& valued,
                          const std::set<std::string>& flags) {
    Arguments args;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Needs no entry in either set, and both spellings are stored as "--help", the one name to
        // ask has() for.
        if (word == "--help" || word == "-h") {
            args.options.emplace_back("--help", "");
        } else if (valued.count(word)) {
            if (i + 1 >= words.size()) {
                args.error = word + " needs a value";
                return args;
            }
            // The next word is taken whatever it looks like: "-o -" names the standard output, and
            // "-o --help" stores "--help" as the value. The increment keeps the loop from reading
            // it again.
            args.options.emplace_back(word, words[++i]);
        } else if (flags.count(word)) {
            // A lone "-" is too short for this test and becomes positional. A name with a leading
            // dash has to be given as "./-name".
            args.options.emplace_back(word, "");
        } else if (word.size() > 1 && word[0] == '-') {
            args.error = "unknown option " + terminal_text(word);
            return args;
        } else {
            args.positional.push_back(word);
        }
    }
    return args;
}

int fail(std::ostream& err, const std::string& message, int code) {
    // With code 2, "-o needs a value" gains " (see --help)", while a message already ending in
    // "--help)" stays as it is.
    const bool points_to_help = message.ends_with("--help)");
    err << "drevin: " << message << (code == kExitTrouble && !points_to_help ? " (see --help)" : "") << "\n";
    return code;
}

void progress(const Arguments& args, std::ostream& err, const std::string& line) {
    if (!args.has("--quiet")) err << line << "\n";
}

int finish_standard_output(int code) {
    // A write that failed before, with the stream's buffer, has no reason
    // left to give; the flush of what is still buffered has one.
    errno = 0;
    std::cout.flush();  // the C library's stream under it too, as they are synchronised
    const bool flushed = std::fflush(stdout) == 0;
    // Copied at once, before later calls can change errno. Zero means the flush itself worked, and
    // the message then gives no reason.
    const int why = flushed ? 0 : errno;
    // A flush with nothing left to write can succeed after an earlier write failed; the error
    // states of the two streams still remember that failure.
    if (flushed && std::cout && !std::ferror(stdout)) return code;
    std::cerr << "drevin: cannot write the standard output" << (why ? std::string(": ") + std::strerror(why) : "")
              << "\n";
    // Only a success is turned into a failure; a command that already failed keeps its own code.
    return code == kExitOk ? kExitBadFile : code;
}

std::optional<long> parse_number(const std::string& text, long low, long high) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, problem] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x", " 7" and "+7" give nothing, and so does a value
    // too large for long. With the range 0 to 255, "255" passes and "256" does not.
    if (text.empty() || problem != std::errc() || stop != end || value < low || value > high) return std::nullopt;
    return value;
}

int check_files(const Arguments& args, const std::string& usage, const InputKind& kind, std::ostream& out,
                std::ostream& err, const std::function<std::vector<Finding>(const Bytes&)>& check) {
    if (args.positional.empty()) return fail(err, usage, kExitTrouble);
    const bool json = args.has("--json");
    // Later files may overwrite this with another failure code but never reset it to success.
    // Findings and unreadable files share the value 1, so their order does not matter.
    int code = kExitOk;
    if (json) out << "[";
    for (std::size_t i = 0; i < args.positional.size(); ++i) {
        const std::string& path = args.positional[i];
        // The separator goes before each entry, so no comma trails the last one. The object is
        // opened before the file is read, and both paths below must close it.
        if (json) out << (i ? ",\n" : "\n") << "  {\"file\": " << json_name(path);
        std::string error;
        auto bytes = read_file(path, kind, error);
        if (!bytes) {
            // Goes to `err` with --json too, which keeps the array on `out` parseable; the loop
            // then moves on to the next file.
            fail(err, shown_name(path) + ": " + error);
            if (json) out << ", \"ok\": false, \"error\": " << json_name(error) << "}";
            code = kExitBadFile;
            continue;
        }
        const std::vector<Finding> findings = check(*bytes);
        if (!findings.empty()) code = kExitFindings;
        if (json) {
            out << ", \"ok\": " << (findings.empty() ? "true" : "false") << ", \"findings\": [";
            for (std::size_t f = 0; f < findings.size(); ++f)
                out << (f ? ", " : "") << "{\"offset\": " << findings[f].offset
                    << ", \"message\": " << json_name(findings[f].message) << "}";
            out << "]}";
            continue;
        }
        for (const Finding& finding : findings)
            out << shown_name(path) << ": offset " << finding.offset << ": " << terminal_text(finding.message) << "\n";
        if (findings.empty()) out << shown_name(path) << ": ok\n";
    }
    if (json) out << (args.positional.empty() ? "]\n" : "\n]\n");
    return code;
}

int convert_text_file(const Arguments& args, const std::string& usage, const InputKind& kind, std::ostream& out,
                      std::ostream& err, const TextConverter& convert) {
    auto output = args.value("-o");
    if (args.positional.size() != 1 || !output) return fail(err, usage, kExitTrouble);
    return convert_one_text(args.positional[0], *output, args, kind, out, err, convert);
}

int convert_one_text(const std::string& path, const std::string& output, const Arguments& args, const InputKind& kind,
                     std::ostream& out, std::ostream& err, const TextConverter& convert) {
    std::string error;
    auto text = read_text_file(path, kind, error);
    if (!text) return fail(err, shown_name(path) + ": " + error, kExitBadFile);
    std::vector<std::string> warnings;
    // Conversion finishes before the output is touched, so a text that fails to convert leaves an
    // existing output file as it was.
    auto bytes = convert(*text, error, warnings);
    // Printed before the result is tested, so warnings are seen even when the conversion fails.
    for (const std::string& warning : warnings)
        err << "drevin: " << shown_name(path) << ": " << terminal_text(warning) << "\n";
    if (!bytes) return fail(err, shown_name(path) + ": " + error, kExitBadFile);
    if (!write_result(output, *bytes, args.has("--force"), out, error))
        return fail(err, shown_output(output) + ": " + error, kExitBadFile);
    if (!is_standard_stream(output))
        progress(args, err, "wrote " + shown_output(output) + " (" + std::to_string(bytes->size()) + " bytes)");
    return kExitOk;
}

}  // namespace tools
