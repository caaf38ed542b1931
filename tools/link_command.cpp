// drevin link: the page's share links of game files, made and opened with
// the page's own codec (formats/share_link.h), so a link either makes opens
// in the other.
#include <filesystem>
#include <sys/stat.h>

#include "formats/ascii_case.h"
#include "formats/folder_files.h"
#include "formats/share_link.h"
#include "formats/zlib_deflate.h"
#include "tools/commands.h"
#include "tools/in_place.h"
#include "tools/json.h"
#include "tools/tool_io.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// Where ./run web serves the page.
constexpr const char* kDefaultPage = "http://127.0.0.1:8014/";

// Both forms share this text, so --help prints the same page whether or not "open" was given.
constexpr const char* kLinkUsage =
    "drevin link FILE [--page URL]\n"
    "  Prints the web page's share link for a game file: the address of the page\n"
    "  (default http://127.0.0.1:8014/, where ./run web serves it) with the file in\n"
    "  it, compressed, under a check of its name and bytes, as the page's \"copy link\"\n"
    "  makes it. The file must be one the page takes: a scenario, palette, font or\n"
    "  support file of its size, with a DOS name of A-Z, 0-9 and ! # $ % & ' ( ) - @ ^\n"
    "  _ ` { } ~. A palette's link opens Kolvane, any other Tavorin.\n"
    "drevin link open URL [-d DIR | -o FILE] [--force] [--unchecked] [--backups DIR] [--quiet]\n"
    "  Checks a share link (the page's address, or only its part from #file=) and\n"
    "  writes its file into DIR (default: the current folder) under the link's name,\n"
    "  or to FILE. A link changed on the way, or holding a file the page would not\n"
    "  take, writes nothing. A link made before its check covered the name (or with\n"
    "  no check at all) is written only with --unchecked. A file that is there, in\n"
    "  any case of its name, is replaced only with --force, and what it held is kept\n"
    "  in the backups first (see drevin backups).";

// Keeps only the last part of a path: "games/TEST.PAL" gives "TEST.PAL". The folders never go into
// a link.
std::string base_name(const std::string& path) { return fs::path(path).filename().string(); }

// Builds the link, then reads it back and judges it by the rules open_link uses before printing
// anything. A failure therefore leaves the output empty. Misuse of the command exits with
// kExitTrouble; a file that cannot be shared takes fail's default code.
int make_link(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "link takes one file (see --help)", kExitTrouble);
    const std::string page = args.value("--page").value_or(kDefaultPage);
    // The program query and the file's fragment are appended to this address as plain text, so an
    // address that already has a ? or # would put them in the wrong part of the URL. White space
    // would break the link where it is pasted.
    if (!(page.starts_with("http://") || page.starts_with("https://")) ||
        page.find_first_of("?# \t\n") != std::string::npos)
        return fail(err, "--page takes the page's address, http:// or https://, without ? or # (see --help)",
                    kExitTrouble);
    const std::string& path = args.positional[0];
    if (is_standard_stream(path)) return fail(err, "a link carries its file's name: give a file, not -", kExitTrouble);
    const std::string name = base_name(path);
    std::string error;
    // The size limit here is the one open_link passes when it inflates, so the two ends agree on
    // the largest file.
    auto bytes = read_file(path, {"a game file", formats::kLargestSharedFile}, error);
    if (!bytes) return fail(err, shown_name(path) + ": " + error);
    // Only a view: bytes must stay alive and unchanged until the last use of file below.
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    const auto packed = formats::zlib_deflate_raw(file);
    if (!packed) return fail(err, shown_name(path) + ": cannot compress it");
    const std::string fragment = formats::make_share_link(name, file, *packed);
    // The link must open in the page: the same rules as the page's own.
    const auto parsed = formats::parse_share_link(fragment);
    // The parse result holds either a refusal text or a SharedFile. This test has to come first,
    // since std::get below throws if the text is what it holds.
    if (const auto* why = std::get_if<std::string>(&parsed)) return fail(err, shown_name(path) + ": " + *why);
    if (auto why = formats::shared_file_refusal(std::get<formats::SharedFile>(parsed), file))
        return fail(err, shown_name(path) + ": the page would not take it: " + *why);
    // The length test keeps substr in range and means that a bare ".pal" does not count. For
    // "GAME.PAL" the last four of eight characters are ".PAL", which matches in any case.
    const bool palette = name.size() > 4 && formats::same_ignoring_case(name.substr(name.size() - 4), ".pal");
    // The query has to stand before the fragment, because all that follows a # in a URL belongs to
    // the fragment.
    out << page << "?program=" << (palette ? "kolvane" : "tavorin") << fragment << "\n";
    return kExitOk;
}

// The folder's file DOS would take for `name`: the one spelled so, else
// another spelling of it; `name` itself when there is none.
std::string target_in(const std::string& folder, const std::string& name) {
    // Errors go to ec instead of being thrown. A folder that cannot be listed ends the search, and
    // the exact path comes back for the later write to report on.
    std::error_code ec;
    const fs::path exact = fs::path(folder) / name;
    // symlink_status does not follow links, so a link that points nowhere still counts as a file
    // that is there.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact.string();
    // If several other spellings exist, the first in the directory's own order wins, and that
    // order is not defined.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (formats::same_ignoring_case(it->path().filename().string(), name)) return it->path().string();
    return exact.string();
}

// Works through the link in a fixed order: find the fragment, parse it, inflate the data, ask
// whether the page would take the file, then look at the check. The target is worked out only
// after all of these, so a refused link touches nothing on disk.
int open_link(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return fail(err, "link open takes one link (see --help)", kExitTrouble);
    const auto to_file = args.value("-o"), to_folder = args.value("-d");
    if (to_file && to_folder) return fail(err, "give -o FILE or -d DIR, not both (see --help)", kExitTrouble);
    const std::string& address = args.positional[0];
    const auto fragment = formats::share_link_fragment(address);
    if (!fragment) return fail(err, "not a share link: it has no #file= part; nothing written");
    const auto parsed = formats::parse_share_link(*fragment);
    if (const auto* why = std::get_if<std::string>(&parsed)) return fail(err, *why + "; nothing written");
    const auto& link = std::get<formats::SharedFile>(parsed);
    const auto inflated = formats::zlib_inflate_raw(link.packed, formats::kLargestSharedFile);
    if (!inflated) return fail(err, formats::damaged("its data is changed") + "; nothing written");
    // Refers into inflated, which has to outlive every use of file and of the byte view made from
    // it.
    const std::vector<std::uint8_t>& file = *inflated;
    if (auto why = formats::shared_file_refusal(link, file)) return fail(err, *why + "; nothing written");
    const formats::LinkCheck check = formats::link_check(link, file);
    // Only a check over both name and bytes passes without --unchecked, because the link's name
    // decides where the file goes.
    if (check != formats::LinkCheck::name_and_file && !args.has("--unchecked")) {
        return fail(err,
                    std::string("the link's check ") +
                        (check == formats::LinkCheck::none ? "is missing (an old link)"
                                                           : "covers its file but not its name (an older link)") +
                        ", so its name \"" + terminal_text(link.name) +
                        "\" may have been changed on the way; nothing written (--unchecked writes it all the same)");
    }
    const std::span<const std::byte> bytes = std::as_bytes(std::span(file));
    // A path from -o is used as given, with no search for other spellings. Otherwise target_in may
    // choose an existing "test.pal" for a link named "TEST.PAL", so that a second spelling is not
    // put beside it.
    std::string target = to_file ? *to_file : target_in(to_folder.value_or("."), link.name);
    std::string error;
    struct stat there {};
    // lstat sees a symbolic link itself, in step with symlink_status in target_in. Standard output
    // skips this branch, as there is nothing to replace, and goes to write_result, whose force
    // argument stays false.
    if (!is_standard_stream(target) && ::lstat(target.c_str(), &there) == 0) {
        if (!args.has("--force"))
            return fail(err, shown_name(target) +
                                 " is there already; nothing written (--force replaces it, keeping "
                                 "what it holds in the backups)");
        // The backup folder is settled before the old file is touched. Without one, even --force
        // replaces nothing.
        const auto backups = backup_folder(args, error);
        if (!backups) return fail(err, error + " (give --backups DIR to keep the old file there)");
        if (!replace_game_file(target, bytes, *backups, error)) return fail(err, shown_name(target) + ": " + error);
    } else if (!write_result(target, bytes, false, out, error)) {
        return fail(err, shown_name(target) + ": " + error);
    }
    // Silent when the file itself went to standard output. The kind is looked up by the link's
    // name, not the target's, since -o may give any name.
    if (!is_standard_stream(target))
        progress(args, err,
                 "wrote " + shown_name(target) + " (" + std::to_string(file.size()) + " bytes, " +
                     std::string(formats::known_kind(link.name)->what) + ")");
    return kExitOk;
}

}  // namespace

// The word "open" in first place selects the second form, so a file of that name has to be given
// as "./open" to reach make_link.
int run_link(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    const bool opening = !words.empty() && words[0] == "open";
    // Each form has its own lists, first the options that take a value, then the plain flags. An
    // option read in open_link or make_link has to be listed here too.
    const Arguments args =
        opening ? parse_arguments(words.subspan(1), {"-o", "-d", "--backups"}, {"--force", "--unchecked", "--quiet"})
                : parse_arguments(words, {"--page"}, {});
    // Tested before args.error, so asking for help works even when other words are wrong.
    if (args.has("--help")) {
        out << "usage: " << kLinkUsage << "\n";
        return kExitOk;
    }
    if (!args.error.empty())
        return fail(err, std::string(opening ? "link open: " : "link: ") + args.error + " (see --help)", kExitTrouble);
    return opening ? open_link(args, out, err) : make_link(args, out, err);
}

}  // namespace tools
