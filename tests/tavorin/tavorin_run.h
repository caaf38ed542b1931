// Runs the whole of Tavorin in-process, headless, in a fresh game folder
// that holds our own support files, and gives back what it left: the exit
// status, the screen dump, the event log and the files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavorin_test {

struct RunResult {
    int status = -1;
    std::string dump;              // 64 768 bytes
    std::vector<std::string> log;  // one event a line

    int pixel(int x, int y) const;
    std::array<int, 3> reg(int n) const;
    int count(const std::string& line) const;  // log lines equal to it
    bool logged(const std::string& line) const { return count(line) > 0; }
    bool log_contains(const std::string& part) const;
};

// Script pieces.
constexpr const char* kTitleKey = "key a\n";  // any key ends the title screen
constexpr const char* kF10 = "key F10\n";
std::string menu_item(int item);  // Esc, down to the item, Enter
// The name entry empties the keyboard buffer as it opens; the wait lets it
// open before the name is typed.
std::string type_name(const std::string& name);  // the name, Enter
std::string save_as(const std::string& name);    // menu item 4, type_name
std::string repeat(const std::string& step, int times);

// 1092 bytes as a save of the start-up state writes them; tests change
// what their run changed.
std::string startup_file();
void put_cell(std::string& file, int row, int column, int16_t value);
int16_t cell(const std::string& file, int row, int column);
void put_int16(std::string& file, std::size_t at, int16_t value);
int16_t int16_at(const std::string& file, std::size_t at);

class TavorinRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RunResult run(const std::string& script);

    // Files of the game folder, names matched in any case as DOS does.
    bool has_file(const std::string& name) const;
    std::string read_file(const std::string& name) const;
    void write_file(const std::string& name, const std::string& bytes) const;
    void remove_file(const std::string& name) const;
    std::vector<std::string> files_ending(const std::string& extension) const;

    std::filesystem::path dir_;
    std::filesystem::path work_;  // scripts, dumps and logs, outside the game folder

private:
    std::filesystem::path found(const std::string& name) const;
    std::filesystem::path old_cwd_;
};

}  // namespace tavorin_test
