// drevin link: the page's share links made and opened with the page's own
// codec. A link carries its file under a check of its name and bytes; one
// changed on the way, older than the name's check, or holding what no game
// folder takes writes nothing, and nothing is replaced without --force.
#include "formats/crc32.h"
#include "formats/default_palette.h"
#include "formats/palette_file.h"
#include "formats/scenario.h"
#include "formats/share_link.h"
#include "formats/zlib_deflate.h"
#include "state/backup_store.h"
#include "tests/tools/tool_test_util.h"

namespace {

using tool_test::as_string;
using tools::Bytes;

// The description is the one thing that differs between two of these files, so tests use it to
// tell old contents from new.
Bytes scenario_file(const std::string& description) {
    formats::Scenario scenario;
    scenario.header.description = formats::fixed_text<30>(description);
    const auto bytes = formats::encode_scenario(scenario);
    return Bytes(bytes.begin(), bytes.end());
}

// The command prints a link with a newline after it, which has to go before the link is passed
// back as an argument or cut from its end. Empty text comes back empty, since empty() is asked
// before back().
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class LinkCommand : public tool_test::ToolFolder {
protected:
    tool_test::Result link(std::initializer_list<std::string> words) const { return run(tools::run_link, words); }
    // A fragment as an older page made it: `crc` of the file alone, or none.
    static std::string old_link(const std::string& name, const Bytes& file, bool with_crc) {
        // The codec takes unsigned 8-bit integers and the tools hold std::byte, so the same memory
        // is viewed as the other type. Nothing is copied; `file` must outlive the span.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
        // A link of today's form is made first and only what follows its last colon is kept, the
        // packed file. This relies on the packed text holding no colon itself.
        const std::string now = formats::make_share_link(name, bytes, *formats::zlib_deflate_raw(bytes));
        // Ten characters are just enough: eight hex digits, the colon and the closing zero.
        char crc[10];
        std::snprintf(crc, sizeof crc, "%08x:", formats::crc32(bytes));
        return "#file=" + name + ":" + (with_crc ? std::string(crc) : "") + now.substr(now.rfind(':') + 1);
    }
};

TEST_F(LinkCommand, ALinkItMakesOpensToTheSameBytes) {
    write("LEVEL1.SEN", scenario_file("shared"));
    write("MINE.PAL", formats::encode_palette_file(formats::default_palette_table()));
    const auto made = link({"@LEVEL1.SEN"});
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string address = trimmed(made.out);
    // The kind of file picks the program in the address: a scenario gets tavorin, the palette
    // below gets kolvane. --page replaces only what stands before the query.
    EXPECT_TRUE(address.starts_with("http://127.0.0.1:8014/?program=tavorin#file=LEVEL1.SEN:")) << address;
    EXPECT_LT(address.size(), 500u);  // a scenario in a few hundred characters
    const auto palette = link({"@MINE.PAL", "--page", "https://example.org/drevin/"});
    EXPECT_TRUE(palette.out.starts_with("https://example.org/drevin/?program=kolvane#file=MINE.PAL:")) << palette.out;

    // Opening does not create the folder named by -d. The same command fails here with 1 and
    // succeeds once the folder has been made.
    const auto opened = link({"open", address, "-d", "@into"});
    EXPECT_EQ(opened.code, 1) << "no folder yet";
    EXPECT_NE(opened.err.find("into/LEVEL1.SEN: "), std::string::npos) << opened.err;
    std::filesystem::create_directory(dir_ / "into");
    const auto written = link({"open", address, "-d", "@into"});
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.err, "wrote " + path("into/LEVEL1.SEN") + " (1092 bytes, a scenario (.sen))\n");
    EXPECT_EQ(read("into/LEVEL1.SEN"), read("LEVEL1.SEN"));
    // The fragment alone, to another name.
    const auto fragment = link({"open", address.substr(address.find('#')), "-o", "@COPY.SEN"});
    ASSERT_EQ(fragment.code, 0) << fragment.err;
    EXPECT_EQ(read("COPY.SEN"), read("LEVEL1.SEN"));
}

TEST_F(LinkCommand, NothingIsReplacedWithoutForceAndThenItsBytesAreKept) {
    write("A.SEN", scenario_file("new"));
    const std::string address = trimmed(link({"@A.SEN"}).out);
    std::filesystem::create_directory(dir_ / "game");
    write("game/a.sen", scenario_file("old"));  // the same file to DOS, in another case
    const auto refused = link({"open", address, "-d", "@game"});
    EXPECT_EQ(refused.code, 1);
    // The message names the file found in the folder, a.sen, not A.SEN as the link spells it.
    EXPECT_NE(refused.err.find("game/a.sen is there already; nothing written"), std::string::npos) << refused.err;
    EXPECT_EQ(read("game/a.sen"), as_string(scenario_file("old")));
    const auto forced = link({"open", address, "-d", "@game", "--force", "--backups", "@bk"});
    ASSERT_EQ(forced.code, 0) << forced.err;
    EXPECT_EQ(read("game/a.sen"), as_string(scenario_file("new")));
    // The forced write must land in the file already there. A second file beside it, differing
    // only in case, would be one name twice to DOS.
    EXPECT_FALSE(exists("game/A.SEN"));
    const auto kept =
        state::BackupStore(path("bk")).versions(std::filesystem::canonical(dir_ / "game").string(), "a.sen");
    ASSERT_EQ(kept.size(), 1u);
}

TEST_F(LinkCommand, ALinkChangedOnTheWayWritesNothing) {
    write("A.SEN", scenario_file("x"));
    const std::string address = trimmed(link({"@A.SEN"}).out);
    const std::size_t name_at = address.find("A.SEN");
    std::string renamed = address;
    // Only the name changes, from A.SEN to B.SEN, and the packed bytes stay good. A check over the
    // bytes alone would let this through.
    renamed.replace(name_at, 1, "B");
    std::string payload = address;
    // Swapping in A, or B where an A stood, makes sure that the character really changes.
    payload[payload.size() - 3] = payload[payload.size() - 3] == 'A' ? 'B' : 'A';
    // Four cases: a new name, one changed character in the packed file, ten characters cut from
    // the end, and an address with no file in it at all.
    for (const std::string& changed : {renamed, payload, address.substr(0, address.size() - 10),
                                       std::string("http://127.0.0.1:8014/?program=tavorin")}) {
        const auto opened = link({"open", changed, "-d", "@"});
        EXPECT_EQ(opened.code, 1) << changed;
        EXPECT_NE(opened.err.find("nothing written"), std::string::npos) << opened.err;
    }
    // Only A.SEN may be in the folder. The renamed link would have added B.SEN, which nothing
    // there would have stopped.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(LinkCommand, OlderLinksAreWrittenOnlyWhenAskedFor) {
    const Bytes file = scenario_file("older");
    // Both older forms are tried, with a checksum of the file alone and with none. Neither covers
    // the name, so both need --unchecked.
    for (const bool with_crc : {true, false}) {
        const std::string fragment = old_link("OLD.SEN", file, with_crc);
        const auto refused = link({"open", fragment, "-d", "@"});
        EXPECT_EQ(refused.code, 1);
        EXPECT_NE(refused.err.find("may have been changed on the way; nothing written (--unchecked writes it"),
                  std::string::npos)
            << refused.err;
        EXPECT_FALSE(exists("OLD.SEN"));
        const auto taken = link({"open", fragment, "-d", "@", "--unchecked"});
        EXPECT_EQ(taken.code, 0) << taken.err;
        EXPECT_EQ(read("OLD.SEN"), as_string(file));
        // The next round expects no OLD.SEN after the refusal, and a file left here would also
        // stand in the way of its write.
        std::filesystem::remove(dir_ / "OLD.SEN");
    }
}

TEST_F(LinkCommand, OnlyWhatAGameFolderTakes) {
    write("NOTES.TXT", "hello");
    write("SHORT.SEN", std::string(10, 'x'));
    write("My Level.sen", as_string(scenario_file("x")));
    // One file fails for its kind, one for its size and one for its name alone, since the contents
    // of My Level.sen are a good scenario.
    for (const char* name : {"NOTES.TXT", "SHORT.SEN", "My Level.sen"}) {
        const auto made = link({"@" + std::string(name)});
        EXPECT_EQ(made.code, 1) << name;
        EXPECT_NE(made.err.find("the page would not take it"), std::string::npos) << made.err;
    }
    // A link whose name would reach outside the folder is refused by the name rule.
    const Bytes file = scenario_file("x");
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    // The codec makes this link directly, so its check is right for the name and the bytes, and
    // the name rule alone has to stop it.
    const std::string escape = formats::make_share_link("../UP.SEN", bytes, *formats::zlib_deflate_raw(bytes));
    std::filesystem::create_directory(dir_ / "in");
    const auto opened = link({"open", escape, "-d", "@in"});
    EXPECT_EQ(opened.code, 1);
    EXPECT_NE(opened.err.find("is not a DOS file name"), std::string::npos) << opened.err;
    // From the folder `in`, the name ../UP.SEN would land here, one level up.
    EXPECT_FALSE(exists("UP.SEN"));
    // NOTES.TXT gave status 1 above; the 2 here shows that the bad page address decides.
    EXPECT_EQ(link({"@NOTES.TXT", "--page", "ftp://x/"}).code, 2);
    EXPECT_EQ(link({"open"}).code, 2);
}

}  // namespace
