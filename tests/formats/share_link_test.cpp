// The share links' codec: a link carries its file and its name under one
// check, so a change of either on the way is found; older links still read
// and say how little they vouch for; damaged fragments are said so.
#include "formats/share_link.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "formats/crc32.h"
#include "formats/folder_files.h"
#include "formats/zlib_deflate.h"

namespace {

using formats::LinkCheck;
using formats::SharedFile;

// A fragment that does not parse fails the test here but yields an empty SharedFile instead of
// letting std::get throw, so the caller's later checks still run.
SharedFile parsed(const std::string& fragment) {
    auto result = formats::parse_share_link(fragment);
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << fragment << ": " << *why;
    return std::get_if<SharedFile>(&result) ? std::get<SharedFile>(result) : SharedFile{};
}

TEST(ShareLink, CarriesItsFileAndItsNameUnderOneCheck) {
    const std::vector<std::uint8_t> file(876, 9);
    const std::vector<std::uint8_t> packed = *formats::zlib_deflate_raw(file);
    const std::string link = formats::make_share_link("MY.PAL", file, packed);
    ASSERT_EQ(link.substr(0, 13), "#file=MY.PAL:");
    const SharedFile shared = parsed(link);
    EXPECT_EQ(shared.name, "MY.PAL");
    EXPECT_EQ(*formats::zlib_inflate_raw(shared.packed, formats::kLargestSharedFile), file);
    EXPECT_EQ(formats::link_check(shared, file), LinkCheck::name_and_file);
    EXPECT_EQ(formats::shared_file_refusal(shared, file), std::nullopt);

    // A changed file, or the same file under another name, is found out.
    std::vector<std::uint8_t> changed = file;
    // One byte differs and the size stays 876, so only the check can tell the two files apart.
    changed[400] = 8;
    EXPECT_EQ(formats::shared_file_refusal(shared, changed), "this link is damaged (its check does not match)");
    SharedFile renamed = shared;
    // Only the name changes; the packed bytes and the check stay as parsed, so the mismatch comes
    // from the name alone.
    renamed.name = "COPY.PAL";
    EXPECT_EQ(formats::link_check(renamed, file), LinkCheck::broken);
    std::string edited = link;
    // The name starts at 6, right after "#file=". Editing the link's text this way leaves its old
    // check in place, and the link still parses: the damage shows only when the file is checked.
    edited.replace(6, 2, "MZ");
    EXPECT_EQ(formats::shared_file_refusal(parsed(edited), file), "this link is damaged (its check does not match)");
}

TEST(ShareLink, TheCheckIsTheNameAZeroByteAndTheFile) {
    const std::string text = "123456789";
    const std::span<const std::uint8_t> digits(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(formats::crc32(digits), 0xCBF43926u);  // the usual CRC-32
    // The zero is added as a char, because a string literal would end at it and add nothing. The
    // check thus runs over 5 + 1 + 9 = 15 bytes, with the zero marking where the name stops.
    const std::string whole = std::string("A.SEN") + '\0' + text;
    EXPECT_EQ(formats::share_link_check("A.SEN", digits),
              formats::crc32({reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()}));
}

TEST(ShareLink, OlderLinksReadAndSayWhatTheyVouchFor) {
    const std::vector<std::uint8_t> file(1092, 0);
    const auto packed = *formats::zlib_deflate_raw(file);
    const std::string now = formats::make_share_link("A.SEN", file, packed);
    // The payload is whatever follows the last colon, so the same packed file can be put behind
    // older kinds of prefix.
    const std::string payload = now.substr(now.rfind(':') + 1);
    // Eight hex digits and the terminator; %08x keeps leading zeros, so the width never varies.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", formats::crc32(file));
    // A check of the file alone, as links were made before the name was in it.
    const SharedFile file_only = parsed("#file=A.SEN:" + std::string(crc) + ":" + payload);
    EXPECT_EQ(formats::link_check(file_only, file), LinkCheck::file_only);
    EXPECT_EQ(formats::shared_file_refusal(file_only, file), std::nullopt);
    // No check at all.
    const SharedFile unchecked = parsed("#file=A.SEN:" + payload);
    EXPECT_FALSE(unchecked.crc);
    EXPECT_EQ(formats::link_check(unchecked, file), LinkCheck::none);
    // With no check to compare, the size still counts: five bytes cannot be a .SEN file, and the
    // link is called damaged.
    EXPECT_EQ(formats::shared_file_refusal(unchecked, std::vector<std::uint8_t>(5)),
              "this link is damaged (its file is 5 bytes)");
}

TEST(ShareLink, RefusesWhatNoGameFolderTakes) {
    struct Case {
        const char* name;
        std::size_t size;
        const char* refusal;
    };
    // A null refusal means that the file must be accepted.
    const Case cases[] = {
        {"My Pal.PAL", 876,
         "the link's \"My Pal.PAL\" is not a DOS file name (no spaces, control characters or \" * + , / : ; < = > ? "
         "[ \\ ] | in names)"},
        {"CON.SEN", 1092, nullptr},  // the PC writes it: every host takes it
        {"NOTES.TXT", 10, "the link does not hold a scenario, palette or support file"},
        {"COPY.FNT", 876, "the link's \"COPY.FNT\" is 876 bytes, and a font (.FNT) is 12295"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> file(c.size, 1);
        // The link is built from this very name and file, so its check matches and a refusal can
        // only come from the name, the kind or the size. make_share_link itself refuses none of
        // these; the receiving side has to.
        const SharedFile link = parsed(formats::make_share_link(c.name, file, *formats::zlib_deflate_raw(file)));
        const auto refusal = formats::shared_file_refusal(link, file);
        if (c.refusal) {
            EXPECT_EQ(refusal, c.refusal) << c.name;
        } else {
            EXPECT_EQ(refusal, std::nullopt) << c.name;
        }
    }
}

TEST(ShareLink, DamagedFragmentsAreSaidSo) {
    // Among these are a link cut off after its name, a check with four digits or with a g in it,
    // an empty payload, a stray * and a percent escape cut short. Each must come back as a
    // message, never as a SharedFile.
    for (const char* fragment : {"#file=", "#file=A.SEN", "#file=A.SEN:0123:AAAA", "#file=A.SEN:0123456g:AAAA",
                                 "#file=A.SEN:01234567:", "#file=A.SEN:01234567:A", "#file=A.SEN:01234567:AA*A",
                                 "#file=%4:AAAA", "#file=A.SEN:01234567:AB", "#files=A.SEN:AAAA"}) {
        const auto result = formats::parse_share_link(fragment);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << fragment;
        // rfind from position 0 can match only at the start, so this tests the prefix and leaves
        // the reason in the brackets free.
        EXPECT_EQ(std::get<std::string>(result).rfind("this link is damaged (", 0), 0u) << fragment;
    }
}

TEST(ShareLink, TheFragmentOfAWholeAddress) {
    // Everything before the # is dropped, the query included; an address without one gives
    // nullopt, not an empty fragment.
    EXPECT_EQ(formats::share_link_fragment("http://127.0.0.1:8014/?program=tavorin#file=A.SEN:AAAA"),
              "#file=A.SEN:AAAA");
    EXPECT_EQ(formats::share_link_fragment("#file=A.SEN:AAAA"), "#file=A.SEN:AAAA");
    EXPECT_EQ(formats::share_link_fragment("http://127.0.0.1:8014/?program=tavorin"), std::nullopt);
}

TEST(ShareLink, InflatingStopsAtTheLargestFile) {
    // One byte over the limit. Zeros pack very small, so it is the unpacked size that has to be
    // limited, not the size of the input.
    const std::vector<std::uint8_t> big(formats::kLargestSharedFile + 1, 0);
    const auto packed = *formats::zlib_deflate_raw(big);
    EXPECT_EQ(formats::zlib_inflate_raw(packed, formats::kLargestSharedFile), std::nullopt);
    std::vector<std::uint8_t> trailing = *formats::zlib_deflate_raw(std::vector<std::uint8_t>(10, 1));
    // The ten bytes would unpack, but a byte left over after the stream's end makes the whole
    // input invalid.
    trailing.push_back(0);
    EXPECT_EQ(formats::zlib_inflate_raw(trailing, formats::kLargestSharedFile), std::nullopt);
    // In raw deflate the low three bits of 0xFF mean a final block of the reserved type 3, so
    // decoding fails at the first block header.
    EXPECT_EQ(formats::zlib_inflate_raw(std::vector<std::uint8_t>{0xFF, 0xFF}, 100), std::nullopt);
}

}  // namespace
