// The page's upload and share-link rules, natively: the texts the page
// shows for each refusal, and links that read back or are found damaged.
#include "platform/web/file_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using pc::web::SharedFile;

struct UploadCase {
    const char* row;
    const char* name;
    std::uint64_t size;
    const char* refusal;  // nullptr: taken
};

void PrintTo(const UploadCase& row, std::ostream* out) { *out << row.row; }

class UploadRule : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadRule, RefusesWithTheReasonNamed) {
    const UploadCase& c = GetParam();
    const auto refusal = pc::web::upload_refusal(c.name, c.size);
    if (!c.refusal) {
        EXPECT_FALSE(refusal) << *refusal;
    } else {
        ASSERT_TRUE(refusal);
        EXPECT_EQ(*refusal, c.refusal);
    }
}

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
        UploadCase{"device", "CON.SEN", 1092, "\"CON.SEN\" is not a DOS file name (CON is a DOS device): not added."},
        UploadCase{"device_alone", "nul", 1, "\"nul\" is not a DOS file name (NUL is a DOS device): not added."},
        UploadCase{"printer", "LPT1.SEN", 1092,
                   "\"LPT1.SEN\" is not a DOS file name (LPT1 is a DOS device): not added."},
        UploadCase{"accent", "caf\xC3\xA9.sen", 1092,
                   "\"caf\xC3\xA9.sen\" is not a DOS file name (only A\u2013Z, 0\u20139 and ! # $ % & ' ( ) - @ ^ _ "
                   "` { } ~ in names): not added."},
        UploadCase{"plus", "A+B.SEN", 1092,
                   "\"A+B.SEN\" is not a DOS file name (only A\u2013Z, 0\u20139 and ! # $ % & ' ( ) - @ ^ _ ` { } ~ in "
                   "names): not added."},
        UploadCase{"too_long", "much-too-long.sen", 1092,
                   "\"much-too-long.sen\" is not a DOS file name (up to 8 characters, a dot and up to 3 more): not "
                   "added."},
        UploadCase{"two_dots", "A.B.SEN", 1092,
                   "\"A.B.SEN\" is not a DOS file name (up to 8 characters, a dot and up to 3 more): not added."},
        UploadCase{"trailing_dot", "A.", 1,
                   "\"A.\" is not a DOS file name (up to 8 characters, a dot and up to 3 more): not added."}),
    [](const auto& info) { return std::string(info.param.row); });

TEST(ShareLink, CarriesItsFileAndFindsAChange) {
    const std::vector<std::uint8_t> file(876, 9);
    const std::vector<std::uint8_t> packed = {1, 2, 3, 4, 5};  // only carried, never inflated here
    const std::string link = pc::web::make_share_link("My Pal.PAL", file, packed);
    EXPECT_EQ(link.substr(0, 19), "#file=My%20Pal.PAL:");
    auto parsed = pc::web::parse_share_link(link);
    ASSERT_TRUE(std::holds_alternative<SharedFile>(parsed)) << std::get<std::string>(parsed);
    const SharedFile& shared = std::get<SharedFile>(parsed);
    EXPECT_EQ(shared.name, "My Pal.PAL");
    EXPECT_EQ(shared.packed, packed);
    EXPECT_EQ(shared.crc, pc::web::crc32(file));
    // The name has a space DOS cannot take: the whole link is fine, the name is not.
    EXPECT_NE(pc::web::shared_file_refusal(shared, file), std::nullopt);

    SharedFile good = shared;
    good.name = "MY.PAL";
    EXPECT_EQ(pc::web::shared_file_refusal(good, file), std::nullopt);
    std::vector<std::uint8_t> changed = file;
    changed[400] = 8;
    EXPECT_EQ(pc::web::shared_file_refusal(good, changed),
              "Nothing was added: this link is damaged (its check does not match).");
}

TEST(ShareLink, DamagedFragmentsAreSaidSo) {
    for (const char* fragment : {"#file=", "#file=A.SEN", "#file=A.SEN:0123:AAAA", "#file=A.SEN:0123456g:AAAA",
                                 "#file=A.SEN:01234567:", "#file=A.SEN:01234567:A", "#file=A.SEN:01234567:AA*A",
                                 "#file=%4:AAAA", "#file=A.SEN:01234567:AB"}) {
        const auto parsed = pc::web::parse_share_link(fragment);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << fragment;
        EXPECT_EQ(std::get<std::string>(parsed).rfind("Nothing was added: this link is damaged (", 0), 0u) << fragment;
    }
    // A link made before the check was added is still read.
    const auto old = pc::web::parse_share_link("#file=A.SEN:AAAA");
    ASSERT_TRUE(std::holds_alternative<SharedFile>(old));
    EXPECT_FALSE(std::get<SharedFile>(old).crc);
}

TEST(ShareLink, CrcIsTheUsualOne) {
    const std::string text = "123456789";
    EXPECT_EQ(pc::web::crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

}  // namespace
