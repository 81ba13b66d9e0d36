/*
 * Pins the exact wide-character text that DecimalText and HexText return by comparing each table
 * row's value with its expected string.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "number_text.h"

namespace qualden {
namespace {

// INT64_MIN is the hard row: its magnitude does not fit in int64_t, so negating the value before
// conversion would overflow.
TEST(DecimalText, HasNoLeadingSpaceAndAMinusForNegatives) {
    const struct {
        std::int64_t value;
        const wchar_t* text;
    } cases[] = {
        {10000, L"10000"},
        {0, L"0"},
        {-2, L"-2"},
        {INT32_MAX, L"2147483647"},
        {INT32_MIN, L"-2147483648"},
        {UINT32_MAX, L"4294967295"},
        {INT64_MIN, L"-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
}

// Zero padding is part of the format, so 0xABC must give 0x00000ABC.
TEST(HexText, HasEightUpperCaseDigits) {
    const struct {
        std::uint32_t value;
        const wchar_t* text;
    } cases[] = {
        {0xE0AD0001u, L"0xE0AD0001"}, {0, L"0x00000000"}, {0xABCu, L"0x00000ABC"}, {UINT32_MAX, L"0xFFFFFFFF"}};
    for (const auto& c : cases) EXPECT_EQ(HexText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace qualden
