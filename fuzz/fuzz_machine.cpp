// The readers that go through the emulated PC's files: Tavorin's Open, the
// palette and the font loaded into their tables. Each input is written to a
// scratch folder of this process and read from there on a fresh machine.
// The host's script parser is here too: it belongs to the runner. The DOS
// names and listing are in fuzz_dos.cpp.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "formats/font_file.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/pc/host.h"
#include "platform/runner/script.h"
#include "platform/safety_net/safe_folder.h"
#include "shared/font.h"
#include "shared/palette.h"
#include "tavorin/editor.h"
#include "tavorin/scenario_file.h"

namespace fuzz {

namespace {

// A virtual clock, no sound, and the fatal report's key pressed at once.
class QuietHost : public pc::Host {
public:
    double now_ms() const override { return clock_ms_; }
    void on_look(pc::Look) override {
        clock_ms_ += 1;
        if (++looks_ > 100000) throw pc::ProgramEnd{3};
        if (pc::in_fatal_report() && pc::keys_waiting() == 0) pc::key_press({13, 0x1C});
    }
    void pause(double ms, bool) override { clock_ms_ += ms; }
    void sound(double, double) override {}
    void bell() override {}

private:
    double clock_ms_ = 0;
    long looks_ = 0;
};

}  // namespace

std::optional<int> run_on_machine(const std::filesystem::path& folder, const std::function<void()>& code) {
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    QuietHost host;
    pc::MachineOptions options;
    options.echo_text_to_stdout = false;
    options.game_folder = pc::safety_net::make_safe_folder({});
    pc::install_host(&host, options);
    std::optional<int> status;
    try {
        code();
    } catch (const pc::ProgramEnd& end) {
        status = end.status;
    }
    std::filesystem::current_path(old);
    return status;
}

namespace {

// Writes the input under the name in the scratch folder, runs the code on a
// fresh machine there and gives the status the program ended with, or
// nothing when the code returned.
std::optional<int> run_on_file(const char* name, Input input, const std::function<void()>& code) {
    write_input(scratch() / name, input);
    const std::optional<int> status = run_on_machine(scratch(), code);
    std::filesystem::remove(scratch() / name);
    return status;
}

// A table with a different value in every entry, so a short payload shows
// what it left.
formats::PaletteTable marked_table() {
    formats::PaletteTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = {int16_t(i), int16_t(i + 1000), int16_t(-int(i))};
    return table;
}

bool same_table(const formats::PaletteTable& a, const formats::PaletteTable& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
    }
    return true;
}

}  // namespace

Failure tavorin_open(Input input) {
    const auto status = run_on_file("FUZZ.SEN", input, [] {
        tavorin::reset_editor_state();
        tavorin::read_scenario_file("FUZZ.SEN   ");
    });
    if (status) return "Open ended the program with status " + std::to_string(*status);
    const formats::Scenario expected = formats::decode_scenario(input);
    if (tavorin::editor.grid != expected.grid) return "Open read another grid than the file holds";
    if (formats::encode_header(tavorin::editor.header) != formats::encode_header(expected.header))
        return "Open read another header than the file holds";
    return {};
}

Failure palette_load(Input input) {
    const formats::PaletteTable start = marked_table();
    const auto status = run_on_file("FUZZ.PAL", input, [&] {
        shared::palette_table = start;
        shared::load_palette_file("FUZZ.PAL");
    });
    const bool complete = image_file_complete(input);
    if (!complete) return status == 1 ? Failure{} : Failure{"a short palette file did not end with the report"};
    if (status) return "a whole palette file ended the program with status " + std::to_string(*status);
    const auto expected = formats::decode_palette_file(input, start);
    if (!expected || !same_table(*expected, shared::palette_table)) return "the palette loaded differs from the file";
    return {};
}

Failure font_load(Input input) {
    const auto status = run_on_file("FUZZ.FNT", input, [] { shared::load_font("FUZZ.FNT"); });
    const bool complete = image_file_complete(input);
    if (!complete) return status == 1 ? Failure{} : Failure{"a short font file did not end with the report"};
    if (status) return "a whole font file ended the program with status " + std::to_string(*status);
    const auto expected = formats::decode_font_file(input);
    if (!expected) return "a whole font file did not decode";
    for (std::size_t i = 0; i < expected->size(); ++i) {
        if ((*expected)[i] != shared::glyph_table[i])
            return "the font loaded differs from the file at cell " + std::to_string(i) + ": " +
                   std::to_string(shared::glyph_table[i]) + " for " + std::to_string((*expected)[i]);
    }
    return {};
}

Failure script_parse(Input input) {
    const std::string text = as_text(input);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    try {
        const pc::runner::Script script = pc::runner::parse_script(text);
        for (const pc::runner::ScriptStep& step : script.steps) {
            if (step.line < 1 || step.line > lines) return "a step names a line the script does not have";
            if (step.ms < 0) return "a step lasts a negative time";
        }
    } catch (const pc::runner::ScriptError& error) {
        if (error.line < 0 || error.line > lines) return "an error names a line the script does not have";
        if (error.what().rfind("script:", 0) != 0) return "an error does not start with script:";
    }
    return {};
}

namespace {

constexpr std::array kPcEntries = {
    Entry{"script", &script_parse}, Entry{"tavorin_open", &tavorin_open}, Entry{"palette_load", &palette_load},
    Entry{"font_load", &font_load}, Entry{"dos_names", &dos_names},       Entry{"dos_listing", &dos_listing},
};

}  // namespace

std::span<const Entry> pc_entries() { return kPcEntries; }

}  // namespace fuzz
