#include "shared/support.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "shared/form.h"

namespace shared {

namespace {

struct SupportFile {
    std::string_view name;  // as the program spells it
    uint32_t size;          // whole file, image header included
};

constexpr std::array<SupportFile, 3> kTavorinFiles{{
    {"drevin.pal", 876},
    {"Drevin.fnt", 12295},
    {"pellicor.com", 12312},
}};
constexpr std::array<SupportFile, 2> kKolvaneFiles{{
    {"drevin.fnt", 12295},
    {"pellicor.com", 12312},
}};

constexpr std::string_view kNameIndent = "                           ";  // 27 spaces

// Five lines Tavorin's two messages end with.
constexpr std::array<std::string_view, 5> kTavorinContactLines{
    "  If you see this message after reinstalling the program",
    "  the DREVIN.IMG file may be corrupted or the install diskette",
    "  may be damaged. ",
    "  Contact Bramblecote Studios if reinstalling the program",
    "  from your instalation diskette fails to remove this message.",
};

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

void print_tavorin_message(int16_t result, std::string_view name) {
    if (result == kSupportMissing) {
        print_head("  Opps......The following support file is missing !", name);
        print_lines(std::array<std::string_view, 4>{
            "  Sorry,  But without this file the Scenerio Editor cannot run",
            "  properly. ",
            "  Reinstall the program to restore the files. ",
            "  ",
        });
        print_lines(kTavorinContactLines);
        pc::print_text(" ", true);
        return;
    }
    print_head("  Opps......The following support file is corrupt !", name);
    print_lines(std::array<std::string_view, 4>{
        "  Sorry,  But without this file the Senerio Editior cannot run",
        "  properly. ",
        "  Try reinstalling the program from your master copy diskette.",
        "",
    });
    print_lines(kTavorinContactLines);
}

void print_kolvane_message(int16_t result, std::string_view name) {
    bool missing = result == kSupportMissing;
    print_head(missing ? "  Opps......The following support file is missing !"
                       : "  Opps......The following support file is corrupt !",
               name);
    print_lines(std::array<std::string_view, 6>{
        missing ? "  Sorry,  But without this file Kolvan cannot run properly."
                : "  Sorry,  But without this file Kolvane cannot run properly.",
        "  Try reinstalling the program to replace the essential file.",
        "",
        "",
        "  If this does not prove successful, the DREVIN.IMG file may",
        missing ? "  be corrupted. Obtain a fresh copy .  " : "  be corrupted. Obtain a fresh copy . ",
    });
    print_lines(std::array<std::string_view, 3>{" ", " ", " "});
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

constexpr std::string_view kRecordWarning =
    "WARNING : Modification of this file will cause unpredictable results.";
constexpr int kRecordLength = 84;
constexpr int kWarningField = 80;

}  // namespace

int16_t support_file_check() {
    bool tavorin = form() == Form::Tavorin;
    std::string_view failed;
    int16_t result = tavorin ? check_files(kTavorinFiles, failed) : check_files(kKolvaneFiles, failed);
    if (result == kSupportOk) return result;
    if (tavorin)
        print_tavorin_message(result, failed);
    else
        print_kolvane_message(result, failed);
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
