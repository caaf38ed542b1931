// A session journal read for `drevin sessions resume`: what the session was
// (program, folder, the files the folder held), and its steps, so that it can
// be cut short before any one of them.
//
// A step is what the person did at one moment: a key press, a click or drag
// (from the press of a button until every button is up again, keys pressed
// meanwhile included), a move of the pointer, the window's close, or a step
// of a script replayed first. The `looks` before a step lead up to it and
// belong to it; `dump` and `shot` steps write files and are left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/folder_record.h"

namespace tools {

struct ResumeJournal {
    std::string program, folder, started;
    std::optional<std::vector<state::RecordedFile>> files;  // none: see files_error
    std::string files_error;
    std::vector<std::string> lines;        // the script's lines, in order, dump and shot left out
    std::vector<std::size_t> step_starts;  // where in `lines` each step begins
    bool ended = false;                    // it has its closing lines
};

ResumeJournal read_resume_journal(std::string_view text);

// The cut journal resume leaves in the folder it builds: hidden, so the
// program never sees it. Its first line names the game folder the folder
// was built from ("# game folder: /games/x"), for drevin put.
constexpr const char* kResumeScriptName = ".drevin-resume.txt";
std::string game_folder_line(const std::string& folder);
// The game folder that line names; nothing when the text has no such line.
std::optional<std::string> game_folder_of(std::string_view script);

// The script that replays the journal up to (not including) step `until`,
// counted from 1; until = steps + 1 replays it all.
std::string cut_script(const ResumeJournal& journal, std::size_t until, const std::string& heading);

}  // namespace tools
