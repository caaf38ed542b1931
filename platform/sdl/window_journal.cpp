/*
 * Chooses where a session's lines are written and builds the one callback that writes them.
 * keep_journal_and_backups fills in the default folders in the options, so it has to run before
 * open_session_recorder reads them.
 */
#include "platform/sdl/window_journal.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "state/state_folder.h"

namespace pc::sdl {

namespace {

// A failed getcwd gives "?", so the journal can still start without a known folder.
std::string current_folder() {
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? folder : "?";
}

}  // namespace

std::optional<SessionRecorder> open_session_recorder(const WindowOptions& options,
                                                     std::shared_ptr<state::SessionJournal>& journal,
                                                     std::string& error) {
    std::shared_ptr<state::LineFile> record;
    if (options.record_path) {
        record = state::LineFile::create(*options.record_path, "the recording", 0666, error);
        // Returning here, before the journal is started, means a recording that cannot be created
        // leaves no journal begun.
        if (!record) return std::nullopt;
    }
    if (options.journal_folder) {
        std::string journal_error;
        journal = state::SessionJournal::start(*options.journal_folder, options.program_name, current_folder(),
                                               journal_error);
        if (!journal)
            std::fprintf(stderr, "%s: no session journal: %s\n", options.program_name.c_str(), journal_error.c_str());
    }
    if (!record && !journal) return std::nullopt;
    // The callback holds its own shared pointers, so both outputs live as long as the recorder
    // does; either one may be null.
    return SessionRecorder([record, journal = journal](const std::string& line) {
        if (record) record->write(line);
        if (journal) journal->write(line);
    });
}

void keep_journal_and_backups(WindowOptions& window, const std::string& program) {
    window.program_name = program;
    std::string error;
    window.journal_folder = state::default_session_folder(error);
    window.backup_folder = state::default_backup_folder(error);
    if (!window.journal_folder)
        std::fprintf(stderr, "%s: no session journal and no backups: %s\n", program.c_str(), error.c_str());
}

}  // namespace pc::sdl
