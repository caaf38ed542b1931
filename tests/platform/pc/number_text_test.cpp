// The log's numbers: the machine writes them without std::to_chars (the web
// build's C++ library has no floating-point form of it), and the text must
// stay exactly what std::to_chars gives, since the log format is a contract.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/pc/machine_state.h"

namespace {

// The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so 64
// bytes leave room. to_chars writes no terminating zero, which is why the string ends at
// result.ptr.
std::string to_chars_text(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TEST(NumberText, MatchesToCharsOnChosenValues) {
    // The list holds the edges of the range: 5e-324 is the smallest subnormal,
    // 2.2250738585072014e-308 the smallest normal. 0.0 and -0.0 compare equal as numbers, but
    // their texts differ by the sign. The infinities are checked only here.
    const double values[] = {0.5,
                             -0.5,
                             0.1,
                             1.0 / 3,
                             2.0 / 3,
                             18.2,
                             54.925,
                             1193181.0 / 3,
                             1e-5,
                             1.5e-7,
                             123456.5,
                             1e15,
                             1e16,
                             1.5e16,
                             1e21,
                             1e22,
                             123456789012345680000.0,
                             1e300,
                             5e-324,
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             std::ldexp(1.0, 60),
                             std::ldexp(1.0, -60),
                             0.0,
                             -0.0,
                             9.5,
                             100.25,
                             0.001,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double value : values) EXPECT_EQ(pc::machine::shortest_number_text(value), to_chars_text(value)) << value;
}

// Random bit patterns reach every exponent; powers of two are where the
// rounding interval is lopsided.
TEST(NumberText, MatchesToCharsOnManyValues) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(14);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // An exponent field of all ones means NaN or infinity; about one pattern in 2048 is
        // skipped here.
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(pc::machine::shortest_number_text(value), to_chars_text(value)) << value;
    }
    // 2^-1074 is the smallest subnormal and 2^1023 the largest finite power of two, so the loop
    // covers each power of two a double can hold.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double value = std::ldexp(1.0, exponent);
        ASSERT_EQ(pc::machine::shortest_number_text(value), to_chars_text(value)) << exponent;
    }
}

TEST(NumberText, LogNumbersKeepTheirForm) {
    EXPECT_EQ(pc::machine::format_number(440), "440");
    EXPECT_EQ(pc::machine::format_number(-3), "-3");
    EXPECT_EQ(pc::machine::format_number(0.5), "0.5");
    // to_chars picks the shorter form, so this expects 1e+15, not sixteen digits.
    EXPECT_EQ(pc::machine::format_number(1e15), to_chars_text(1e15));
}

}  // namespace
