/*
 * Checks 32-bit addition that reports overflow as a failure instead of a wrapped value: a sum that
 * fits must come back exact, and one outside the range must carry ErrorKind::Overflow.
 */
#include <gtest/gtest.h>

#include <climits>

#include "checked_math.h"

using qualden::CheckedAdd;
using qualden::ErrorKind;

TEST(CheckedAdd, SumsInsideTheRange) {
    struct Row {
        std::int32_t a, b, sum;
    };
    const Row rows[] = {
        {1234, 8766, 10000},       {-5, 3, -2}, {INT32_MIN, INT32_MAX, -1}, {INT32_MAX, 0, INT32_MAX},
        {INT32_MIN, 0, INT32_MIN},
    };
    for (const auto& row : rows) {
        const auto sum = CheckedAdd(row.a, row.b);
        ASSERT_TRUE(sum) << row.a << " + " << row.b;
        EXPECT_EQ(*sum, row.sum) << row.a << " + " << row.b;
    }
}

TEST(CheckedAdd, FailsWithOverflowAtTheEdges) {
    struct Row {
        std::int32_t a, b;
    };
    const Row rows[] = {{INT32_MAX, 1}, {INT32_MIN, -1}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (const auto& row : rows) {
        const auto sum = CheckedAdd(row.a, row.b);
        // The streamed text is evaluated only when the assertion fails, so *sum is read only if a
        // value exists.
        ASSERT_FALSE(sum) << row.a << " + " << row.b << " gave " << *sum;
        EXPECT_EQ(sum.failure().kind, ErrorKind::Overflow) << row.a << " + " << row.b;
    }
}
