// The window's safety net: every session written to the session journal in
// the user's state folder (beside an explicit --record FILE), and backups
// kept there by default.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/session_recorder.h"
#include "platform/sdl/window_host.h"
#include "state/session_journal.h"

namespace pc::sdl {

// The recorder that writes the session to the --record file and to the
// journal. Nothing when neither is wanted; nothing with `error` set when the
// --record file cannot be created. A journal that cannot be started says so
// on standard error and the session goes on without it.
std::optional<SessionRecorder> open_session_recorder(const WindowOptions& options,
                                                     std::shared_ptr<state::SessionJournal>& journal,
                                                     std::string& error);

// The journal and the backups in the state folder, for `program`; when
// there is no state folder, one line on standard error says so.
void keep_journal_and_backups(WindowOptions& window, const std::string& program);

}  // namespace pc::sdl
