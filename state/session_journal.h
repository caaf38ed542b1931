// The session journal: every window session written as the script that
// replays it (`--headless --script FILE`, or in the window to watch it),
// one file a session in the state folder's "sessions", the newest 20 kept.
// What the session was comes first as comment lines, which a script skips:
//
//   # drevin session journal: ...
//   # program: tavorin
//   # folder: /home/me/games/drevin
//   # started: 2024-05-01 12:30:05 +0200
//   # start files: ... the files of the folder (see folder_record.h)
//   ... the steps ...
//   # length: 83.4 s
//   # ended: exit 0
//
// (or "# ended: exit 0: the display went away", when there is a reason).
// A session that never wrote its last two lines was cut off (a crash, a
// kill) or still runs; every line before that reached the disk as it was
// written. A running session holds an flock on its journal, so another
// session's pruning of the oldest journals passes it by.
//
// `drevin sessions resume` adds a line once it has given the work back to
// the person ("# resumed: 2024-05-01 12:40:00 +0200 into /games/x.resumed-1").
// A session that was cut off (or ended by something else than the program,
// as the display going away) holds work that nothing else does: it is kept
// until it is resumed or dropped; of the others, the newest 20 are kept.
//
// Each journal has a short id of letters, made from its file's name, which
// stays the same while newer sessions push its number down.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace state {

constexpr int kSessionsKept = 20;

// A text file written a line at a time, each line flushed as written. A
// write that fails is told once on standard error, and the caller goes on.
class LineFile {
public:
    // Nothing, and the reason in `error`, when the file cannot be created.
    // `what` names it in the messages ("the recording", ...). A file there
    // already is replaced, unless `fresh`: then nothing, with `exists` set.
    static std::unique_ptr<LineFile> create(const std::string& path, const std::string& what, unsigned mode,
                                            std::string& error, bool fresh = false, bool* exists = nullptr);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    void write(const std::string& line);
    const std::string& path() const { return path_; }
    // Told the failure's text too, once, when a write fails.
    void on_failure(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }
    // An exclusive flock on the file while it is open; false when another
    // holds one.
    bool lock();

private:
    LineFile(std::FILE* file, std::string path, std::string what);
    std::FILE* file_;
    std::string path_, what_;
    bool failed_ = false;
    std::function<void(const std::string&)> tell_;
};

class SessionJournal {
public:
    // A new journal in `folder` (created 0700) for `program` run in
    // `game_folder`; older journals beyond the newest 20 go, but for those of
    // sessions that still run. Nothing, with
    // `error` set, when it cannot be started.
    static std::unique_ptr<SessionJournal> start(const std::string& folder, const std::string& program,
                                                 const std::string& game_folder, std::string& error);

    void write(const std::string& line) { file_->write(line); }
    void on_failure(std::function<void(const std::string&)> tell) { file_->on_failure(std::move(tell)); }
    // The closing lines: how long the session ran and its exit status, and
    // why it ended when that is worth telling ("the display went away").
    // Only the first call counts.
    void finish(double length_ms, int status, const std::string& reason = "");
    const std::string& path() const { return file_->path(); }

private:
    explicit SessionJournal(std::unique_ptr<LineFile> file) : file_(std::move(file)) {}
    std::unique_ptr<LineFile> file_;
    bool finished_ = false;
};

struct SessionInfo {
    std::string path;
    std::string id;  // see session_id()
    std::string program, folder, started;
    std::optional<double> length_s;  // none: cut off (or an unreadable length)
    std::optional<int> status;
    bool running = false;  // its session holds the journal's lock now
    std::string reason;    // why it ended, when the journal says
    bool resumed = false;  // drevin sessions resume gave its work back
    // It did not end as the program ended it (a crash, a kill, the display
    // gone): its journal may hold work that nothing else holds.
    bool cut_off() const { return !running && (!status || !reason.empty()); }
    // Kept however many sessions come after it.
    bool kept_until_resumed() const { return running || (cut_off() && !resumed); }
};

// The id of the journal with this file name: six lower-case letters, the
// same for as long as the file has its name (a number would shift as new
// sessions come).
std::string session_id(const std::string& journal_name);

// The journals in `folder`, newest first.
std::vector<SessionInfo> list_sessions(const std::string& folder);
// What one journal's text says of its session (no path): what the listing
// reads from each file.
SessionInfo parse_session(std::string_view text);

// Notes in the journal at `path` that its work was given back, into the
// folder `into`. False, with `error` set, when it cannot be written.
bool mark_resumed(const std::string& path, const std::string& into, std::string& error);

}  // namespace state
