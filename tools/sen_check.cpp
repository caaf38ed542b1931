/*
 * Checks the raw bytes of a scenario file against the values expected in its size, pit cells,
 * options and description, and lists what deviates. check_scenario builds one Checker per call,
 * runs its checks in turn and returns the findings they appended to its shared list, sorted by
 * byte offset. Fields are read after reaches has confirmed that the file is long enough, so a
 * short file is checked as far as it goes. Wall marks, drawn cells and cells outside the pit are
 * told apart by is_wall_mark and in_drawn_pit.
 */
#include "tools/sen_check.h"

#include <algorithm>
#include <cstdio>

#include "formats/image_file.h"
#include "formats/scenario.h"

namespace tools {

namespace {

using formats::cell_offset;
using formats::in_drawn_pit;
using formats::is_wall_mark;

std::string cell_name(int row, int column) {
    return "cell row " + std::to_string(row) + " column " + std::to_string(column);
}

struct Checker {
    // A reference, not a copy: the bytes must outlive the Checker.
    const Bytes& file;
    std::vector<Finding> findings;

    // True when the whole field lies in the file: a two-byte field at 1090 needs 1092 bytes, and a
    // file of 1091 fails.
    bool reaches(std::size_t offset, std::size_t size) const { return offset + size <= file.size(); }
    int16_t word(std::size_t offset) const { return formats::get_int16(file, offset); }
    void find(std::size_t offset, std::string message) { findings.push_back({offset, std::move(message)}); }

    void size() {
        if (file.size() < formats::kScenarioFileSize)
            find(file.size(),
                 "the file ends here after " + std::to_string(file.size()) + " bytes; a scenario file has 1092");
        if (file.size() > formats::kScenarioFileSize)
            find(formats::kScenarioFileSize,
                 std::to_string(file.size() - formats::kScenarioFileSize) + " bytes past the 1092 of a scenario file");
    }

    void wall_marks() {
        // Held back until the count is known, because a pit whose wall marks are all 0 is reported
        // by a single finding instead of these.
        std::vector<Finding> wrong;
        int present = 0, zero = 0;
        for (int r = 0; r < formats::kPitRows; ++r)
            for (int c = 0; c < formats::kPitColumns; ++c) {
                if (!is_wall_mark(r, c) || !reaches(cell_offset(r, c), 2)) continue;
                ++present;
                int16_t value = word(cell_offset(r, c));
                if (value == 0) ++zero;
                if (value != formats::kWallMark)
                    wrong.push_back({cell_offset(r, c), cell_name(r, c) + " is a wall mark holding " +
                                                            std::to_string(value) + ", expected 1"});
            }
        // A pit saved after New has no wall marks at all: one finding, not 45.
        if (present > 0 && zero == present) {
            find(0, "the wall marks (columns 0 and 11 of rows 0..22, row 22) are all 0, expected 1");
            return;
        }
        findings.insert(findings.end(), wrong.begin(), wrong.end());
    }

    void cell_values() {
        for (int r = 0; r < formats::kPitRows; ++r)
            for (int c = 0; c < formats::kPitColumns; ++c) {
                if (is_wall_mark(r, c) || !reaches(cell_offset(r, c), 2)) continue;
                int16_t value = word(cell_offset(r, c));
                if (in_drawn_pit(r, c) && value != formats::kEmptyCell && value != formats::kBlockCell)
                    find(cell_offset(r, c),
                         cell_name(r, c) + " holds " + std::to_string(value) + ", expected 0 (empty) or 3 (block)");
                if (!in_drawn_pit(r, c) && value != formats::kEmptyCell)
                    find(cell_offset(r, c),
                         cell_name(r, c) + ", outside the pit, holds " + std::to_string(value) + ", expected 0");
            }
    }

    void blocks_per_row() {
        for (int r = formats::kTopRow; r <= formats::kBottomRow; ++r) {
            // The right column's cell stands for the row; the first row that the file cuts off
            // ends the check.
            if (!reaches(cell_offset(r, formats::kRightColumn), 2)) return;
            int blocks = 0;
            // Anything but 0 counts as a block here, so a cell holding 7 adds to the sum as well
            // as getting its own finding from cell_values.
            for (int c = formats::kLeftColumn; c <= formats::kRightColumn; ++c) blocks += word(cell_offset(r, c)) != 0;
            if (blocks > formats::kMostBlocksPerRow)
                find(cell_offset(r, 1), "row " + std::to_string(r) + " holds " + std::to_string(blocks) +
                                            " blocks, at most 9 are allowed");
        }
    }

    void option(std::size_t offset, const char* name, int16_t highest) {
        if (!reaches(offset, 2)) return;
        int16_t value = word(offset);
        if (value < 0 || value > highest)
            find(offset,
                 std::string(name) + " is " + std::to_string(value) + ", expected 0.." + std::to_string(highest));
    }

    void description() {
        const std::size_t at = formats::kHeaderOffset + formats::kDescriptionAt;
        // Stops at the first byte past the end of the file; i counts from 0, the message from 1.
        for (std::size_t i = 0; i < formats::kDescriptionSize && reaches(at + i, 1); ++i) {
            auto byte = std::to_integer<unsigned>(file[at + i]);
            if (byte >= 32 && byte <= 126) continue;
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", byte);
            find(at + i, "description character " + std::to_string(i + 1) + " is the byte " + hex +
                             ", not a printable character");
        }
    }
};

}  // namespace

std::vector<Finding> check_scenario(const Bytes& file) {
    Checker checker{file, {}};
    checker.size();
    checker.wall_marks();
    checker.cell_values();
    checker.blocks_per_row();
    checker.option(formats::kHeaderOffset + formats::kLevelAt, "level", formats::kHighestLevel);
    checker.option(formats::kHeaderOffset + formats::kBlockTypeAt, "block type", 1);
    checker.option(formats::kHeaderOffset + formats::kSoundAt, "sound", 1);
    checker.description();
    // The checks append in their own order, not the file's. A stable sort keeps that order at
    // equal offsets: a bad cell in column 1 comes before its row's block count, which is reported
    // at the same place.
    std::stable_sort(checker.findings.begin(), checker.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    return checker.findings;
}

}  // namespace tools
