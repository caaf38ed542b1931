#include "platform/runner/no_window_advice.h"

#include <algorithm>
#include <system_error>

namespace pc::runner {

namespace fs = std::filesystem;

namespace {

// The build's own tree and the checkout it was made from, as the build
// names them.
constexpr const char* kBuildTree = DREVIN_BUILD_TREE;
constexpr const char* kCheckout = DREVIN_CHECKOUT;

bool lies_within(const fs::path& inner, const fs::path& outer) {
    if (outer.empty()) return false;
    const auto ends = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return ends.first == outer.end();
}

// A path as a shell takes it: as it is when it is plain, else quoted.
std::string for_the_shell(const std::string& path) {
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
               c == '_' || c == '-' || c == '+';
    });
    if (plain) return path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string what_works_without_a_window(std::string_view program, const fs::path& executable) {
    std::error_code ignored;
    const fs::path tree = fs::weakly_canonical(kBuildTree, ignored);
    const fs::path run = fs::path(kCheckout) / "run";
    if (lies_within(fs::weakly_canonical(executable, ignored), tree) && fs::is_regular_file(run, ignored)) {
        return "use --headless with a --script, or " + for_the_shell(run.string()) + " web for the browser";
    }
    const std::string name(program);
    return "run it headless instead: " + name + " --headless --script FILE (see man " + name + ")";
}

std::string what_works_without_a_window(std::string_view program) {
    std::error_code ignored;
    return what_works_without_a_window(program, fs::read_symlink("/proc/self/exe", ignored));
}

}  // namespace pc::runner
