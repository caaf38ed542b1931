#include "shared/support.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc/pc.h"
#include "shared/settings.h"

namespace shared {

namespace {

constexpr std::string_view kNameIndent = "                           ";  // 27 spaces

void print_lines(std::span<const std::string_view> lines) {
    for (std::string_view line : lines) pc::print_text(line, true);
}

// The opening line, the headline, then the file name in yellow; what
// follows is in light grey. The name carries the zero byte it was searched
// with, which the text screen shows as a blank.
void print_head(std::string_view headline, std::string_view name) {
    pc::print_text("", true);
    pc::print_text(headline, true);
    pc::set_text_colour(14);
    pc::print_text(kNameIndent, false);
    pc::print_text(std::string(name) + '\0', true);
    pc::set_text_colour(7);
}

void print_message(const SupportMessage& message, std::string_view name) {
    print_head(message.headline, name);
    print_lines(message.lines);
}

// Plain files only; the size is the one DOS put in the work area.
int16_t check_files(std::span<const SupportFile> files, std::string_view& failed) {
    // DOS keeps pointing at the work area after the search: it outlives it.
    static pc::FindArea area;
    pc::set_find_area(area);
    for (const SupportFile& file : files) {
        failed = file.name;
        if (!pc::find_first(std::string(file.name) + '\0', 0)) return kSupportMissing;
        if (area.size() != file.size) return kSupportWrongSize;
    }
    return kSupportOk;
}

constexpr std::string_view kRecordWarning = "WARNING : Modification of this file will cause unpredictable results.";
constexpr int kRecordLength = 84;
constexpr int kWarningField = 80;

}  // namespace

int16_t support_file_check() {
    const SupportSettings& support = settings().support;
    std::string_view failed;
    int16_t result = check_files(support.files, failed);
    if (result != kSupportOk) {
        print_message(result == kSupportMissing ? support.missing : support.corrupt, failed);
        pc::tell_support_file_problem(failed, result == kSupportMissing);
    }
    return result;
}

void write_video_mode_record() {
    pc::VideoState video = pc::query_video_mode();  // asked with BX = 0
    uint8_t mode = static_cast<uint8_t>(video.mode & 0xFF);
    uint8_t bx_low = 0;  // the service sets only BH, the page
    std::array<std::byte, kRecordLength> record{};
    for (int i = 0; i < kWarningField; ++i)
        record[i] = std::byte(i < static_cast<int>(kRecordWarning.size()) ? kRecordWarning[i] : ' ');
    record[80] = std::byte(mode);  // both numbers widened to 16 bits, high byte 0
    record[82] = std::byte(bx_low);
    pc::open_file("Tolmere.dat", pc::FileMode::Random, 1, kRecordLength);
    pc::write_at(1, 1, record);
    pc::close_file(1);
}

}  // namespace shared
