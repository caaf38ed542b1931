#include "tavorin/scenario_file.h"

#include <algorithm>
#include <array>

#include "formats/scenario.h"
#include "platform/pc/pc.h"
#include "tavorin/editor.h"

namespace tavorin {

namespace {
constexpr int kFile = 1;
}

std::string file_name_without_spaces(std::string_view name) {
    const auto end = name.find_last_not_of(' ');
    return std::string(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

void write_scenario_file(std::string_view name, ScenarioWrite how) {
    const formats::Scenario scenario{editor.grid, editor.header};
    const formats::ScenarioBytes bytes = formats::encode_scenario(scenario);
    const auto mode = how == ScenarioWrite::Fresh ? pc::FileMode::Output : pc::FileMode::Binary;
    pc::open_file(file_name_without_spaces(name), mode, kFile);
    pc::write_at(kFile, 1, bytes);
    pc::close_file(kFile);
}

void read_scenario_file(std::string_view name) {
    std::array<std::byte, formats::kScenarioReadSize> bytes{};
    // Open only reads: a read-only scenario opens too, and a file gone since
    // the chooser listed it is "File not found", not an empty file made in
    // its place.
    pc::open_file(file_name_without_spaces(name), pc::FileMode::Input, kFile);
    const auto length = static_cast<std::size_t>(std::max<int32_t>(0, pc::length_of_file(kFile)));
    pc::read_at(kFile, 1, std::span(bytes).first(std::min(length, bytes.size())));
    pc::close_file(kFile);
    const formats::Scenario scenario = formats::decode_scenario(bytes);
    editor.grid = scenario.grid;
    editor.header = scenario.header;
}

}  // namespace tavorin
