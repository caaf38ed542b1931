// The start-up check of the support files (results and the exact message
// lines of both programs) and Kolvane's video-mode record.
#include "shared/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "tests/platform/pc/fake_host.h"
#include "tests/shared/shared_fixture.h"

namespace {

using shared_test::Form;
using shared_test::Printed;

// std::string's count comes first here: 27 spaces, printed as a piece of their own before the file
// name.
const std::string kIndent(27, ' ');
const std::vector<std::string> kTavorinContact = {
    "  If you see this message after reinstalling the program",
    "  the DREVIN.IMG file may be corrupted or the install diskette",
    "  may be damaged. ",
    "  Contact Bramblecote Studios if reinstalling the program",
    "  from your instalation diskette fails to remove this message.",
};

// The opening line and headline in the colour in effect (7 at start), the
// name line in 14, the rest in 7, every line with a line end but the indent.
std::vector<Printed> message(const std::string& headline, const std::string& name,
                             const std::vector<std::string>& rest) {
    // The name carries a trailing zero byte that is part of the expected text. It is built with a
    // count because appending the literal "\0" would add nothing.
    std::vector<Printed> lines = {
        {7, "", true}, {7, headline, true}, {14, kIndent, false}, {14, name + std::string(1, '\0'), true}};
    for (const std::string& line : rest) lines.push_back({7, line, true});
    return lines;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Printed> tavorin_missing(const std::string& name) {
    return message("  Opps......The following support file is missing !", name,
                   joined(joined({"  Sorry,  But without this file the Scenerio Editor cannot run", "  properly. ",
                                  "  Reinstall the program to restore the files. ", "  "},
                                 kTavorinContact),
                          {" "}));
}

// The lines are compared byte for byte, so the spelling and the blank lines that differ from
// tavorin_missing are part of the expectation and must not be evened out.
std::vector<Printed> tavorin_corrupt(const std::string& name) {
    return message("  Opps......The following support file is corrupt !", name,
                   joined({"  Sorry,  But without this file the Senerio Editior cannot run", "  properly. ",
                           "  Try reinstalling the program from your master copy diskette.", ""},
                          kTavorinContact));
}

// The two variants differ in more than the headline: the program's name is spelt differently, and
// the "fresh copy" line ends in two spaces when the file is missing but in one when it is corrupt.
std::vector<Printed> kolvane_message(bool missing, const std::string& name) {
    return message(missing ? "  Opps......The following support file is missing !"
                           : "  Opps......The following support file is corrupt !",
                   name,
                   {missing ? "  Sorry,  But without this file Kolvan cannot run properly."
                            : "  Sorry,  But without this file Kolvane cannot run properly.",
                    "  Try reinstalling the program to replace the essential file.", "", "",
                    "  If this does not prove successful, the DREVIN.IMG file may",
                    missing ? "  be corrupted. Obtain a fresh copy .  " : "  be corrupted. Obtain a fresh copy . ", " ",
                    " ", " "});
}

// One run of the check: the files put in the folder, the value the check returns (0 for good, 1
// for missing, 2 for a wrong size) and the lines it prints.
struct CheckCase {
    const char* what;
    Form form;
    std::map<std::string, std::size_t> files;  // name and size; a size of 0 makes a folder
    int16_t result;
    std::vector<Printed> printed;
};

// The sizes the check accepts. The cases below move one of them by a single byte, 12296 for the
// font or 12311 for PELLICOR.COM, to get result 2.
const std::map<std::string, std::size_t> kAllTavorin = {
    {"DREVIN.PAL", 876}, {"DREVIN.FNT", 12295}, {"PELLICOR.COM", 12312}};

// The map is taken by value, so kAllTavorin stays as it is and calls can be nested, as in
// with(without(...)). An existing name gets the new size.
std::map<std::string, std::size_t> with(std::map<std::string, std::size_t> files, const std::string& name,
                                        std::size_t size) {
    files[name] = size;
    return files;
}

std::map<std::string, std::size_t> without(std::map<std::string, std::size_t> files, const std::string& name) {
    files.erase(name);
    return files;
}

// The check stops at the first bad file in its order: with the palette missing and the font 100
// bytes long, the result is 1 and the font is not mentioned. Names match in any case, but the
// message shows the program's own spelling, such as "Drevin.fnt".
TEST(SupportFileCheck, ResultsAndMessagesFollowTheTableOrder) {
    const std::vector<CheckCase> cases = {
        {"all present", Form::Tavorin, kAllTavorin, 0, {}},
        {"any case of the names",
         Form::Tavorin,
         {{"drevin.pal", 876}, {"Drevin.Fnt", 12295}, {"pellicor.com", 12312}},
         0,
         {}},
        {"palette missing, font wrong: only the first", Form::Tavorin,
         with(without(kAllTavorin, "DREVIN.PAL"), "DREVIN.FNT", 100), 1, tavorin_missing("drevin.pal")},
        {"font one byte long", Form::Tavorin, with(kAllTavorin, "DREVIN.FNT", 12296), 2, tavorin_corrupt("Drevin.fnt")},
        {"pellicor missing", Form::Tavorin, without(kAllTavorin, "PELLICOR.COM"), 1, tavorin_missing("pellicor.com")},
        {"a folder is no file", Form::Tavorin, with(kAllTavorin, "DREVIN.PAL", 0), 1, tavorin_missing("drevin.pal")},
        {"Kolvane needs no palette", Form::Kolvane, without(kAllTavorin, "DREVIN.PAL"), 0, {}},
        {"Kolvane font one byte long", Form::Kolvane, with(kAllTavorin, "DREVIN.FNT", 12296), 2,
         kolvane_message(false, "drevin.fnt")},
        {"Kolvane font missing", Form::Kolvane, without(kAllTavorin, "DREVIN.FNT"), 1,
         kolvane_message(true, "drevin.fnt")},
        {"Kolvane pellicor short", Form::Kolvane, with(kAllTavorin, "PELLICOR.COM", 12311), 2,
         kolvane_message(false, "pellicor.com")},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, made before the files because their names are relative;
        // leftovers of an earlier case would change the result.
        pc::testing::ScratchDir dir;
        for (const auto& [name, size] : c.files) {
            if (size == 0)
                std::filesystem::create_directory(name);
            else
                shared_test::write_file(name, std::string(size, 'x'));
        }
        // A new machine for each case starts with an empty log and no notices, so the lines
        // compared below come from this check alone.
        pc::testing::FakeMachine machine;
        shared_test::use_form(c.form);
        ::testing::internal::CaptureStderr();
        // Standard error is captured around this call only, so what is read back is what the check
        // itself said.
        EXPECT_EQ(shared::support_file_check(), c.result);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(shared_test::printed_lines(machine.log_lines()), c.printed);
        // The screen is the program's own; the host adds how to get ours,
        // on standard error and as a notice, naming the file.
        if (c.result == 0) {
            EXPECT_EQ(said, "");
            EXPECT_TRUE(machine.host.notices.empty());
        } else {
            ASSERT_EQ(machine.host.notices.size(), 1u);
            const std::string& line = machine.host.notices[0];
            // The same sentence goes out twice, as the notice and on standard error, where a line
            // break is added.
            EXPECT_EQ(said, line + "\n");
            EXPECT_NE(line.find("\"drevin init DIR\" writes the support files we ship"), std::string::npos) << line;
            EXPECT_NE(line.find(c.result == 1 ? " is missing" : " is not the size"), std::string::npos) << line;
        }
        // Expected for good and bad files alike: the check leaves the machine in 80-column text
        // mode.
        EXPECT_EQ(pc::current_mode(), pc::VideoMode::Text80);
    }
}

// The record is 84 bytes: 80 of text, then 4 for the mode. The first case starts without a file,
// the second with 100 bytes of 'z' that the write must overlay rather than replace.
TEST(VideoModeRecord, HoldsTheWarningAndTheModeAndKeepsLaterBytes) {
    const std::string warning = "WARNING : Modification of this file will cause unpredictable results.";
    struct Case {
        int mode;
        std::string existing;
    };
    for (const Case& c : {Case{3, ""}, Case{0x13, std::string(100, 'z')}}) {
        SCOPED_TRACE(c.mode);
        pc::testing::ScratchDir dir;
        if (!c.existing.empty()) shared_test::write_file("TOLMERE.DAT", c.existing);
        pc::MachineOptions options;
        options.video_mode = c.mode;
        pc::testing::FakeMachine machine(options);
        shared::write_video_mode_record();
        // A new file gets the program's spelling, "Tolmere.dat". One that exists under another
        // case is written in place and keeps its name.
        std::string record = shared_test::read_file(c.existing.empty() ? "Tolmere.dat" : "TOLMERE.DAT");
        // Without a file the size is 84; with the 100-byte one it stays 100, so the write must not
        // truncate.
        ASSERT_EQ(record.size(), std::max<std::size_t>(84, c.existing.size()));
        // The warning has 69 characters, and 11 spaces fill it up to 80.
        EXPECT_EQ(record.substr(0, 80), warning + std::string(11, ' '));
        // The mode is stored low byte first, so 0x13 becomes 13 00 00 00. The brace list keeps the
        // three zero bytes, which a plain C string would cut off.
        EXPECT_EQ(record.substr(80, 4), std::string({char(c.mode), 0, 0, 0}));
        if (!c.existing.empty()) {
            // Of the 100 old bytes the first 84 are overwritten, which leaves 16.
            EXPECT_EQ(record.substr(84), std::string(16, 'z'));
        }
    }
}

}  // namespace
