// The one rule for names in every host (formats/folder_files.h): the table
// the page's test reads too, and the names the PC writes all taken.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/dos_name.h"
#include "formats/folder_files.h"

namespace {

struct Row {
    bool takes;
    std::string name, key;
};

std::vector<Row> rows() {
    std::ifstream in(DREVIN_NAME_RULE_CASES);
    std::vector<Row> table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        std::string verdict;
        std::getline(fields, verdict, '\t');
        std::getline(fields, row.name, '\t');
        std::getline(fields, row.key, '\t');
        row.takes = verdict == "takes";
        table.push_back(row);
    }
    return table;
}

TEST(NameRule, TheTable) {
    const std::vector<Row> table = rows();
    ASSERT_FALSE(table.empty());
    for (const Row& row : table) {
        const auto refusal = formats::name_refusal(row.name);
        EXPECT_EQ(!refusal, row.takes) << row.name << ": " << refusal.value_or("taken");
        if (!row.takes) continue;
        EXPECT_EQ(formats::dos_key(row.name), row.key) << row.name;
        // What the rule takes the PC lists and opens.
        EXPECT_TRUE(formats::is_dos_name(row.name)) << row.name;
    }
}

// Every name the PC can write (a DOS name, without the trailing dot DOS
// drops) is taken: each byte in the middle of a name, and as its extension.
TEST(NameRule, TakesEveryNameThePcWrites) {
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        for (const std::string& name : {std::string("A") + c + "B.SEN", std::string("AB.") + c}) {
            if (!formats::is_dos_name(name) || name.back() == '.') continue;
            EXPECT_EQ(formats::name_refusal(name), std::nullopt) << "byte " << byte;
        }
    }
}

}  // namespace
