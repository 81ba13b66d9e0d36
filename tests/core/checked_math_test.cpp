#include <gtest/gtest.h>

#include <climits>

#include "checked_math.h"

using qualden::CheckedAdd;
using qualden::ErrorKind;
using qualden::RunTimeError;

TEST(CheckedAdd, SumsInsideTheRange) {
    struct Row { std::int32_t a, b, sum; };
    const Row rows[] = {
        {1234, 8766, 10000}, {-5, 3, -2}, {INT32_MIN, INT32_MAX, -1}, {INT32_MAX, 0, INT32_MAX}, {INT32_MIN, 0, INT32_MIN},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CheckedAdd(row.a, row.b), row.sum) << row.a << " + " << row.b;
    }
}

TEST(CheckedAdd, RaisesOverflowAtTheEdges) {
    struct Row { std::int32_t a, b; };
    const Row rows[] = {{INT32_MAX, 1}, {INT32_MIN, -1}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (const auto& row : rows) {
        try {
            CheckedAdd(row.a, row.b);
            ADD_FAILURE() << row.a << " + " << row.b << " returned";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Overflow) << row.a << " + " << row.b;
        }
    }
}
