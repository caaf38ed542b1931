// Helpers of the shared foundation's tests: files in the scratch folder, a
// headless run of a tiny in-test program through the real entry, and the
// "print" lines of an event log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace shared_test {

// Which program's settings the shared routines run with.
enum class Form { Tavorin, Kolvane };
void use_form(Form form);

void write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);
// The file names of the current folder.
std::vector<std::string> folder_names();

// A font file from our own font art, for runs that draw real text.
void write_real_font(const std::string& name = "DREVIN.FNT");

struct RunResult {
    int status = -1;
    std::vector<std::string> log;
    std::string dump;  // the screen at the end (64 768 bytes)

    int pixel(int x, int y) const;
    bool logged(const std::string& line) const;
};

// A headless run of main with the script, from the current folder; the
// script, log and dump live in a folder of their own so the program's
// folder holds only what the test put there.
RunResult run_headless(void (*main)(), const std::string& script, std::vector<std::string> more_options = {});

// The text and colour of the log's "print" lines, in order, with " nl" for
// a line end: {"14", "drevin.pal\0", nl}.
struct Printed {
    int colour;
    std::string text;
    bool line_end;
    bool operator==(const Printed&) const = default;
};
std::vector<Printed> printed_lines(const std::vector<std::string>& log);
std::ostream& operator<<(std::ostream& out, const Printed& p);

}  // namespace shared_test
