// Reading values as integers: rounding, NULL, text, and numbers with more fraction digits than a
// 64-bit power of ten can divide by.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "db/error.h"
#include "db/value.h"

namespace {

using db::Scaled;
using db::Value;

// A value with what asInt or asIntOr must return; an empty expected means the call must throw
// db::Error.
struct IntCase {
    const char* what;
    Value value;
    std::optional<std::int64_t> expected;  // empty: db::Error
};

// Halves round away from zero: 125e-1 is 12.5 → 13 and -125e-1 → -13; INT64_MIN at scale -1 is
// -922337203685477580.8 → -922337203685477581. At 19 fraction digits, 10^19 exceeds INT64_MAX, yet
// INT64_MIN at -19, about -0.92, still gives -1. Twenty nines throw because 99999999999999999999
// does not fit in 64 bits, while the 23-digit text's digits are just 9 and give 0.
TEST(ValueAsInt, EdgeCases) {
    const IntCase cases[] = {
        {"NULL", Value(), 0},
        {"scaled, rounded up", Value(Scaled{125, -1}), 13},
        {"scaled, rounded down", Value(Scaled{124, -1}), 12},
        {"negative scaled, half away from zero", Value(Scaled{-125, -1}), -13},
        {"largest integer", Value(Scaled{INT64_MAX, 0}), INT64_MAX},
        {"smallest integer, scaled", Value(Scaled{INT64_MIN, -1}), -922337203685477581},
        {"smallest integer at 18 fraction digits", Value(Scaled{INT64_MIN, -18}), -9},
        {"text", Value("42"), 42},
        {"decimal text", Value("-2.5"), -3},
        {"18 fraction digits", Value("0.499999999999999999"), 0},
        {"19 fraction digits, tiny", Value("0.0000000000000000001"), 0},
        {"19 fraction digits, under one half", Value("0.4999999999999999999"), 0},
        {"19 fraction digits, one half", Value("0.5000000000000000000"), 1},
        {"19 fraction digits, negative", Value("-0.9000000000000000000"), -1},
        {"largest magnitude at 19 fraction digits", Value(Scaled{INT64_MIN, -19}), -1},
        {"20 fraction digits", Value("0.99999999999999999999"), std::nullopt},  // the digits do not fit
        {"23 fraction digits", Value("0.00000000000000000000009"), 0},
        {"scaled at 40 fraction digits", Value(Scaled{INT64_MAX, -40}), 0},
        {"double", Value(2.5), 3},
        {"true", Value(true), 1},
        {"not a number", Value("abc"), std::nullopt},
        {"a date", Value(db::Date{2024, 1, 31}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expected) {
            EXPECT_EQ(c.value.asInt(), *c.expected);
        } else {
            EXPECT_THROW(c.value.asInt(), db::Error);
        }
    }
}

// The fallback is returned only for NULL, including Value(nullptr); zero and scaled values convert
// as asInt does (-1.5 → -2), and empty or non-numeric text still throws.
TEST(ValueAsInt, OrFallbackOnlyForNull) {
    const IntCase cases[] = {
        {"NULL", Value(), -1},
        {"NULL from a null pointer", Value(nullptr), -1},
        {"zero is a value", Value(0), 0},
        {"empty text is no number", Value(""), std::nullopt},
        {"scaled", Value(Scaled{-15, -1}), -2},
        {"text", Value("7"), 7},
        {"not a number", Value("seven"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expected) {
            EXPECT_EQ(c.value.asIntOr(-1), *c.expected);
        } else {
            EXPECT_THROW(c.value.asIntOr(-1), db::Error);
        }
    }
}

// rescale returns the integer at the target scale: 12345e-4 to -2 is 123.45 → 123, 12355e-4 is
// 123.55 → 124; it throws when multiplying up overflows, as INT64_MAX/10+1 times 10 does, and
// 1e-25 to scale 0 gives 0.
TEST(ValueRescale, BringsNumbersToAScale) {
    struct Case {
        Scaled in;
        int scale;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {{1, 0}, -2, 100},
        {{12345, -4}, -2, 123},
        {{12355, -4}, -2, 124},
        {{INT64_MAX / 10, 0}, -1, INT64_MAX / 10 * 10},
        {{INT64_MAX / 10 + 1, 0}, -1, std::nullopt},
        {{INT64_MIN / 100 - 1, 0}, -2, std::nullopt},
        {{1, -25}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.value) + "E" + std::to_string(c.in.scale) + " to scale " + std::to_string(c.scale));
        if (c.expected) {
            EXPECT_EQ(db::rescale(c.in, c.scale), *c.expected);
        } else {
            EXPECT_THROW(db::rescale(c.in, c.scale), db::Error);
        }
    }
}

}  // namespace
