// Names for the rows of parameterised tables: every row is named, the same
// in every build, so `ctest -R` can pick it and a failure says which it is.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace test_rows {

// A test name made from a row's text: letters and digits as they are, a
// space, tab or "-" as "_", a line end as "__" (a last one left out),
// anything else as its code ("x2E" for "."). Two rows that come out
// alike are refused by the test framework, so a table never hides one.
inline std::string name_from_text(std::string_view text) {
    while (text.ends_with('\n')) text.remove_suffix(1);
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0) {
            name += c;
        } else if (c == ' ' || c == '\t' || c == '-') {
            name += '_';
        } else if (c == '\n') {
            name += "__";
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "x%02X", byte);
            name += code;
        }
    }
    return name.empty() ? "Empty" : name;
}

// The name generator of a table whose row type has a `row_name` of its own
// (found beside the row type).
struct ByRowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return row_name(info.param);
    }
};

}  // namespace test_rows
