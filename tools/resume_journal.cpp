/*
 * Turns a session's journal text into the steps that can be replayed, and writes a script back out
 * of them. Reading sorts comment lines from steps: the opening comments give the session's details
 * and its folder record, the rest become kept lines plus the indexes where a step may begin.
 * Cutting relies on those indexes, so a script ends only at a step's start or at the journal's
 * end. The game folder line is written and read here with one shared prefix, so the two sides
 * agree.
 */
#include "tools/resume_journal.h"

#include "formats/text_lines.h"
#include "state/line_escape.h"
#include "tools/tool_io.h"

namespace tools {

namespace {

// The buttons a `mouse` step or a `down`/`up` step names.
unsigned buttons_named(std::string_view name) {
    // Bits, so that left and right held together equal "both"; an unknown name gives 0 and changes
    // nothing in a `down` or `up`.
    if (name == "left") return 1;
    if (name == "right") return 2;
    if (name == "both") return 3;
    return 0;
}

std::optional<std::string> field(std::string_view line, std::string_view key) {
    const std::string prefix = "# " + std::string(key) + ": ";
    if (!line.starts_with(prefix)) return std::nullopt;
    return state::unescape_line(std::string(line.substr(prefix.size())));
}

}  // namespace

ResumeJournal read_resume_journal(std::string_view text) {
    ResumeJournal journal;
    state::FolderRecordReader record;
    bool in_header = true;
    unsigned held = 0;  // the buttons down as the script goes
    for (std::string_view line : split_lines(text)) {
        const std::vector<std::string_view> words = formats::split_words(line);
        if (words.empty()) continue;
        if (words[0].starts_with("#")) {
            // What the session was comes only from the opening lines.
            if (in_header && !record.read(line)) {
                if (auto v = field(line, "program")) journal.program = *v;
                if (auto v = field(line, "folder")) journal.folder = *v;
                if (auto v = field(line, "started")) journal.started = *v;
            }
            if (line.starts_with("# ended: ")) journal.ended = true;
            continue;
        }
        in_header = false;
        const std::string_view step = words[0];
        if (step == "dump" || step == "shot") continue;
        if (step != "looks") {
            // A step starts only with no button held, so a drag is never cut in half: down left,
            // down right, up left, up right takes held through 1, 3, 2, 0 and adds one start for
            // four lines.
            if (held == 0) journal.step_starts.push_back(journal.lines.size());
            if (step == "mouse") {
                // A `mouse` step states the whole button state, so one without a fourth word
                // releases everything.
                held = words.size() > 3 ? buttons_named(words[3]) : 0;
            } else if (step == "down" && words.size() > 1) {
                held |= buttons_named(words[1]);
            } else if (step == "up" && words.size() > 1) {
                held &= ~buttons_named(words[1]);
            }
        }
        journal.lines.emplace_back(line);
    }
    journal.files = record.done(journal.files_error);
    return journal;
}

namespace {
constexpr std::string_view kGameFolderPrefix = "# game folder: ";
}  // namespace

std::string game_folder_line(const std::string& folder) {
    return std::string(kGameFolderPrefix) + state::escape_for_line(folder);
}

std::optional<std::string> game_folder_of(std::string_view script) {
    for (std::string_view line : split_lines(script)) {
        // An empty line ends the search too.
        if (!line.starts_with("#")) break;  // the opening comments only
        if (line.starts_with(kGameFolderPrefix))
            return state::unescape_line(std::string(line.substr(kGameFolderPrefix.size())));
    }
    return std::nullopt;
}

std::string cut_script(const ResumeJournal& journal, std::size_t until, const std::string& heading) {
    const std::size_t end =
        until >= 1 && until <= journal.step_starts.size() ? journal.step_starts[until - 1] : journal.lines.size();
    std::string script = "# " + state::escape_for_line(heading) + "\n";
    for (std::size_t i = 0; i < end; ++i) script += journal.lines[i] + "\n";
    return script;
}

}  // namespace tools
