// The fuzzers' corpus as regression tests: every kept input goes once more
// through its target's entry, so a fault a fuzzer found stays fixed (and the
// sanitize build checks each one under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace fuzz {

// The row's name where a failure or the test list shows its parameter.
void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name; }

}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

std::vector<std::byte> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return std::byte(c); });
    return bytes;
}

std::vector<fs::path> corpus_files(const std::string& target) {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(DREVIN_FUZZ_CORPUS) / target;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::Entry> {};

TEST_P(FuzzReplay, EveryKeptInputKeepsItsPromises) {
    const fuzz::Entry& entry = GetParam();
    const std::vector<fs::path> files = corpus_files(entry.name);
    ASSERT_FALSE(files.empty()) << "no corpus in fuzz/corpus/" << entry.name;
    for (const fs::path& file : files) {
        const std::vector<std::byte> input = read_bytes(file);
        testing::internal::CaptureStderr();  // the fatal report's copy
        const fuzz::Failure failure = entry.run(input);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(failure) << file.filename() << ": " << *failure;
    }
}

std::vector<fuzz::Entry> all_entries() {
    std::vector<fuzz::Entry> all;
    for (auto group : {fuzz::file_entries(), fuzz::pc_entries(), fuzz::web_entries()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(all_entries()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
