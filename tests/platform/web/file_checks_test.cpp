// The page's upload rules, natively: the texts the page shows for each
// refusal.
#include "platform/web/file_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One upload as the rule sees it: just a name and a size, no contents. The refusal is the whole
// sentence shown on the page, so a change of wording there has to be made here too.
struct UploadCase {
    const char* row;
    const char* name;
    std::uint64_t size;
    const char* refusal;  // nullptr: taken
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UploadCase. A failure then shows the row's name instead of the struct's raw bytes.
void PrintTo(const UploadCase& row, std::ostream* out) { *out << row.row; }

class UploadRule : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadRule, RefusesWithTheReasonNamed) {
    const UploadCase& c = GetParam();
    const auto refusal = pc::web::upload_refusal(c.name, c.size);
    if (!c.refusal) {
        // The streamed text is evaluated only when the expectation fails, and then refusal holds a
        // value, so the dereference is valid.
        EXPECT_FALSE(refusal) << *refusal;
    } else {
        // ASSERT, not EXPECT: it leaves the test before the next line would dereference an empty
        // result.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(*refusal, c.refusal);
    }
}

// The row names become test names, so they must be unique and made of letters, digits and
// underscores. The two kinds with a fixed size are matched in either case and to the byte, while
// README.TXT passes with 5 bytes. BIG.DAT is 1048577 bytes, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadRule,
    ::testing::Values(
        UploadCase{"scenario", "LEVEL1.SEN", 1092, nullptr}, UploadCase{"lower_case", "pit.sen", 1092, nullptr},
        UploadCase{"marks", "A-B_C!~.PAL", 876, nullptr}, UploadCase{"other_kind", "README.TXT", 5, nullptr},
        UploadCase{"support", "pellicor.com", 12312, nullptr},
        UploadCase{"empty_scenario", "E.SEN", 0, "\"E.SEN\" is 0 bytes, and a scenario (.sen) is 1092: not added."},
        UploadCase{"short_palette", "T.PAL", 10, "\"T.PAL\" is 10 bytes, and a palette (.PAL) is 876: not added."},
        UploadCase{"scenario_as_palette", "x.pal", 1092,
                   "\"x.pal\" is 1092 bytes, and a palette (.PAL) is 876: not added."},
        UploadCase{"too_large", "BIG.DAT", (1 << 20) + 1, "\"BIG.DAT\" is larger than 1 MiB: not added."},
        // Whatever the PC writes the page takes: a DOS device's name too,
        // which the PC writes as a plain file, and code-page bytes.
        UploadCase{"device", "CON.SEN", 1092, nullptr}, UploadCase{"device_alone", "nul", 1, nullptr},
        UploadCase{"accent", "caf\xC3\xA9.sen", 1092, nullptr},
        UploadCase{"plus", "A+B.SEN", 1092,
                   "\"A+B.SEN\" is not a DOS file name (no spaces, control characters or \" * + , / : ; < = > ? [ "
                   "\\ ] | in names): not added."},
        UploadCase{"space", "My Pal.PAL", 876,
                   "\"My Pal.PAL\" is not a DOS file name (no spaces, control characters or \" * + , / : ; < = > ? "
                   "[ \\ ] | in names): not added."},
        UploadCase{"too_long", "much-too-long.sen", 1092,
                   "\"much-too-long.sen\" is not a DOS file name (up to 8 characters, a dot and up to 3 more): not "
                   "added."},
        UploadCase{"two_dots", "A.B.SEN", 1092,
                   "\"A.B.SEN\" is not a DOS file name (up to 8 characters, a dot and up to 3 more): not added."},
        UploadCase{"trailing_dot", "A.", 1,
                   "\"A.\" is not a DOS file name (up to 8 characters, a dot and up to 3 more): not added."}),
    [](const auto& info) { return std::string(info.param.row); });

}  // namespace
