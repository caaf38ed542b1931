/*
 * Writes session journals line by line and reads them back for listing, pruning and resuming.
 * Starting a session creates a journal under a new name, takes its flock, deletes surplus older
 * journals and then writes the header; the steps follow, and finish() adds the closing lines.
 * Reading goes through parse_session(), and the callers add path and lock state to its result.
 * Whether a session runs is not stored in the text: the flock tells, and it falls away when the
 * process dies. Names begin with a UTC stamp, so sorting them as text sorts by age.
 */
#include "state/session_journal.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>

#include "state/folder_record.h"
#include "state/line_escape.h"
#include "state/private_files.h"

namespace state {

namespace {

constexpr std::string_view kSuffix = ".txt";
// A journal above this is still listed, but with only its path, id and running state.
constexpr std::uint64_t kLargestJournal = 256 * 1024 * 1024;

// The error number comes in as an argument, so it is fixed before the string building here can
// change errno.
std::string failure_text(const std::string& what, const std::string& path, int err) {
    return "cannot write " + what + " \"" + path + "\": " + std::strerror(err);
}

// "20240501T103005.123456789Z-00-tavorin-4242.txt": the names sort as the
// sessions began.
std::string journal_name(const std::string& program, int attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // UTC rather than local time: a clock set back for winter would otherwise sort a later session
    // before an earlier one.
    tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    ::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    std::string safe;
    // Anything but a-z and 0-9 becomes '_', so no '/' or '.' from the program's name reaches the
    // file name: "Tav/1" gives "_av_1".
    for (char c : program) safe += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
    // Zero-padded to nine digits so that text order is time order: 5 ns gives ".000000005Z".
    char millis[24];
    std::snprintf(millis, sizeof millis, ".%09ldZ", static_cast<long>(now.tv_nsec));
    char again[8];  // a second session begun at the same moment sorts after the first
    std::snprintf(again, sizeof again, "-%02d-", attempt);
    return std::string(stamp) + millis + again + safe + "-" + std::to_string(::getpid()) + std::string(kSuffix);
}

// Pruning deletes only names that pass here, so the dot-named temporaries and other files in the
// folder are passed over.
bool is_journal_name(const std::string& name) {
    return name.size() > kSuffix.size() && name.front() >= '0' && name.front() <= '9' && name.ends_with(kSuffix);
}

// Newest first.
std::vector<std::string> journal_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& entry : folder_entries(folder))
        if (is_journal_name(entry)) names.push_back(entry);
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

std::string local_time_now() {
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    char text[64];
    ::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

// The prefix takes in the ": ", so a key matches only as a whole. With the key "length", "#
// length: 83.4 s" gives "83.4 s".
std::optional<std::string> field(std::string_view line, std::string_view key) {
    const std::string prefix = "# " + std::string(key) + ": ";
    if (!line.starts_with(prefix)) return std::nullopt;
    return unescape_line(std::string(line.substr(prefix.size())));
}

// Without a '/' the search gives npos, and npos + 1 wraps to 0, so the whole text is the name.
std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A session that still runs holds its journal's lock.
bool journal_in_use(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The lock is tried, not queried. It belongs to the open descriptor, so even the process that
    // holds a journal finds its own in use here. A failure other than EWOULDBLOCK reads as not
    // held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // lets go of the lock, if this took it
    return held;
}

// "83.4 s": a finite length of no less than nothing, else none.
std::optional<double> length_of(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan", hence the finite test. What follows the number must be
    // exactly " s": a bare "83.4" gives none.
    if (end == text.c_str() || std::string_view(end) != " s" || !std::isfinite(seconds) || seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

// "exit 3": the whole number, else none.
std::optional<int> status_of(const std::string& text) {
    if (!text.starts_with("exit ")) return std::nullopt;
    int status = 0;
    const char* first = text.data() + 5;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, status);
    // Trailing text and a number too large for int both give none, so "exit 3x" is no status.
    if (error != std::errc() || end != last) return std::nullopt;
    return status;
}

}  // namespace

// One pass from top to bottom, in which a later line overwrites an earlier one with the same key.
// A closing line that cannot be read therefore clears the value before it.
SessionInfo parse_session(std::string_view text) {
    SessionInfo info;
    bool in_header = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line end is still parsed; the text is then used up and the loop
        // ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.starts_with("#")) {
            // The first line without '#', even an empty one, closes the header for good, so a
            // comment among the steps cannot rename the session.
            in_header = false;
            continue;
        }
        // What the session was comes only from the opening lines.
        if (in_header) {
            if (auto v = field(line, "program")) info.program = *v;
            if (auto v = field(line, "folder")) info.folder = *v;
            if (auto v = field(line, "started")) info.started = *v;
        }
        if (auto v = field(line, "length")) info.length_s = length_of(*v);
        if (field(line, "resumed")) info.resumed = true;
        if (auto v = field(line, "ended")) {
            // "exit 0", or "exit 0: the display went away" with the reason.
            const std::size_t why = v->find(": ");
            // Without a reason `why` is npos and the whole value is the status. In "exit 0: the
            // display went away" it is 6: the status comes from "exit 0", the reason from position
            // 8 on.
            info.status = status_of(v->substr(0, why));
            if (info.status && why != std::string::npos) info.reason = v->substr(why + 2);
        }
    }
    return info;
}

namespace {

// A read error is not passed on: the journal stays in the list without a status, and so counts as
// cut off unless its lock is held.
SessionInfo read_session(const std::string& path) {
    std::string error;
    const std::optional<Bytes> bytes = read_regular_file(path, kLargestJournal, error);
    SessionInfo info =
        bytes ? parse_session({reinterpret_cast<const char*>(bytes->data()), bytes->size()}) : SessionInfo{};
    info.path = path;
    info.id = session_id(file_name_of(path));
    info.running = journal_in_use(path);
    return info;
}

// How a journal ended, from its last lines alone (they are the last few
// lines of the file): what the pruning needs, without reading whole
// journals at every start.
SessionInfo read_session_end(const std::string& path) {
    constexpr off_t kTail = 64 * 1024;
    SessionInfo info;
    info.path = path;
    info.running = journal_in_use(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // Without a status the session counts as cut off and not resumed, so pruning keeps what cannot
    // be opened, a symbolic link included.
    if (fd < 0) return info;
    struct stat file {};
    std::string tail;
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
        // A file of 100000 bytes is read from 34464 on; one of up to 64 KiB is read whole.
        const off_t from = file.st_size > kTail ? file.st_size - kTail : 0;
        tail.resize(static_cast<std::size_t>(file.st_size - from));
        const ssize_t got = ::pread(fd, tail.data(), tail.size(), from);
        tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        // A line cut in two by the start of the tail is no line of its own.
        if (from > 0) tail.erase(0, tail.find('\n') == std::string::npos ? tail.size() : tail.find('\n') + 1);
    }
    ::close(fd);
    // The tail may begin among the steps, where parse_session() would still take its first '#'
    // lines for a header. Only the closing fields are copied for that reason.
    const SessionInfo ending = parse_session(tail);
    info.length_s = ending.length_s;
    info.status = ending.status;
    info.reason = ending.reason;
    info.resumed = ending.resumed;
    return info;
}

}  // namespace

// ------------------------------------------------------------ LineFile ----

LineFile::LineFile(std::FILE* file, std::string path, std::string what)
    : file_(file), path_(std::move(path)), what_(std::move(what)) {}

// Closing the file also drops the flock, so the lock lasts as long as this object.
LineFile::~LineFile() { std::fclose(file_); }

std::unique_ptr<LineFile> LineFile::create(const std::string& path, const std::string& what, unsigned mode,
                                           std::string& error, bool fresh, bool* exists) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    // Looked at before any other call can change errno. With `fresh`, O_EXCL makes the check and
    // the creation one step, so two sessions cannot both get the same name.
    if (exists) *exists = fd < 0 && errno == EEXIST;
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!file) {
        // The text is built before the close below, which may set errno itself.
        error = failure_text(what, path, errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LineFile>(new LineFile(file, path, what));
}

// Each line is flushed to the kernel, so it outlives a crash of this process. After a failure
// later lines are still tried, but not reported again.
void LineFile::write(const std::string& line) {
    if (std::fprintf(file_, "%s\n", line.c_str()) >= 0 && std::fflush(file_) == 0) return;
    if (failed_) return;
    // Set before tell_ runs, so a callback that writes here again cannot start a second report.
    failed_ = true;
    const std::string text = failure_text(what_, path_, errno);
    std::fprintf(stderr, "%s\n", text.c_str());
    if (tell_) tell_(text);
}

bool LineFile::lock() { return ::flock(::fileno(file_), LOCK_EX | LOCK_NB) == 0; }

// ------------------------------------------------------ SessionJournal ----

std::unique_ptr<SessionJournal> SessionJournal::start(const std::string& folder, const std::string& program,
                                                      const std::string& game_folder, std::string& error) {
    if (!make_private_folder(folder, error)) return nullptr;
    // A name of its own, even for two sessions begun at the same moment.
    std::unique_ptr<LineFile> file;
    bool exists = true;
    // Only a name already taken leads to another try; any other failure ends the loop with its
    // error. The limit of 100 keeps the attempt at two digits, "-00-" to "-99-", as the sort order
    // needs.
    for (int attempt = 0; !file && exists && attempt < 100; ++attempt) {
        file = LineFile::create(join(folder, journal_name(program, attempt)), "the session journal", 0600, error, true,
                                &exists);
    }
    if (!file) return nullptr;
    file->lock();  // a new file of our own: no one else holds it
    // Of the sessions that ended, the newest 20 stay; a running one, and one
    // cut off that was never resumed, stay however many came after.
    int ended = 0;
    for (const std::string& name : journal_names(folder)) {
        const std::string path = join(folder, name);
        if (path == file->path()) continue;
        const SessionInfo info = read_session_end(path);
        if (info.kept_until_resumed()) continue;
        // The names come newest first, so the count passes 20 at the oldest ones. The lock is
        // asked about once more right before the deletion.
        if (++ended > kSessionsKept && !journal_in_use(path)) ::unlink(path.c_str());
    }
    std::unique_ptr<SessionJournal> journal(new SessionJournal(std::move(file)));
    journal->write("# drevin session journal: replay it with --headless --script FILE in a copy of the folder");
    // These three fields must come before any line without '#', or parse_session() no longer takes
    // them as header.
    journal->write("# program: " + escape_for_line(program));
    journal->write("# folder: " + escape_for_line(game_folder));
    journal->write("# started: " + local_time_now());
    // What the folder held, so the session can be resumed from it.
    for (const std::string& line : folder_record_lines(game_folder)) journal->write(line);
    return journal;
}

void SessionJournal::finish(double length_ms, int status, const std::string& reason) {
    if (finished_) return;
    finished_ = true;
    char length[64];
    // In the form length_of() reads: 83421 ms becomes "83.4 s". A negative length, or one that is
    // not a number, is written as 0.0.
    std::snprintf(length, sizeof length, "# length: %.1f s", length_ms > 0 ? length_ms / 1000 : 0.0);
    write(length);
    // Written last: a session killed between the two lines has a length but no status, and counts
    // as cut off.
    write("# ended: exit " + std::to_string(status) + (reason.empty() ? "" : ": " + escape_for_line(reason)));
}

// Mixes each byte of the name into a 64-bit value that wraps on overflow, then takes six base-26
// digits, lowest first. That makes 308915776 ids, so two names can share one. Changing a constant
// here changes the ids of journals already on disk.
std::string session_id(const std::string& journal_name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : journal_name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    std::string id;
    for (int i = 0; i < 6; ++i, hash /= 26) id += static_cast<char>('a' + hash % 26);
    return id;
}

bool mark_resumed(const std::string& path, const std::string& into, std::string& error) {
    // Opened for reading too, as the last byte is looked at. Without O_CREAT a missing journal is
    // an error, not a new file.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = failure_text("the session journal", path, errno);
        return false;
    }
    // A journal cut off inside a line gets its line end first.
    struct stat file {};
    char last = '\n';
    // An empty file, or a last byte that cannot be read, counts as ending in a line end, so no
    // extra one is added.
    if (::fstat(fd, &file) == 0 && file.st_size > 0 && ::pread(fd, &last, 1, file.st_size - 1) != 1) last = '\n';
    const std::string line = std::string(last == '\n' ? "" : "\n") + "# resumed: " + local_time_now() + " into " +
                             escape_for_line(into) + "\n";
    // One write for the whole line; a partial write counts as failure.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (!written) error = failure_text("the session journal", path, errno);
    ::close(fd);
    return written;
}

std::vector<SessionInfo> list_sessions(const std::string& folder) {
    std::vector<SessionInfo> sessions;
    for (const std::string& name : journal_names(folder)) sessions.push_back(read_session(join(folder, name)));
    return sessions;
}

}  // namespace state
