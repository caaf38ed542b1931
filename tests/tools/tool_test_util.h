// Running drevin's commands in-process in a fresh folder, and the files
// they read and write.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/tool_io.h"

namespace tool_test {

struct Result {
    // Stays -1 until run has stored what the command returned.
    int code = -1;
    std::string out, err;
};

class ToolFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's, so it needs a string it can
        // change. That is why the pattern is a local variable and is copied to dir_ only
        // afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "drevin-tool-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before a command reads it. A file already there is emptied first.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    void write(const std::string& name, const tools::Bytes& bytes) const {
        write(name, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // A file that is not there reads as an empty string, just like an empty one; exists() tells
    // the two apart.
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    // Counts the direct entries of the folder, links and fifos included, without looking into
    // subfolders.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }

    // A group's command; names of files in the folder are given as "@NAME".
    Result run(int (*group)(std::span<const std::string>, std::ostream&, std::ostream&),
               std::initializer_list<std::string> words) const {
        // The command gets only a view of these strings, so they have to live until it returns.
        std::vector<std::string> args;
        for (const std::string& word : words) args.push_back(word.starts_with("@") ? path(word.substr(1)) : word);
        std::ostringstream out, err;
        Result result;
        result.code = group(args, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    Result sen(std::initializer_list<std::string> words) const { return run(tools::run_sen, words); }
    Result pal(std::initializer_list<std::string> words) const { return run(tools::run_pal, words); }
    Result fnt(std::initializer_list<std::string> words) const { return run(tools::run_fnt, words); }

    std::filesystem::path dir_;
};

inline std::string as_string(const tools::Bytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
inline tools::Bytes as_bytes(const std::string& text) {
    tools::Bytes out(text.size());
    // The cast keeps the eight bits also where char is signed: '\xE9' becomes the byte 0xE9.
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<std::byte>(text[i]);
    return out;
}

}  // namespace tool_test
