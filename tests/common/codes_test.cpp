#include <gtest/gtest.h>

#include <cstdint>

#include "qualden_codes.h"

namespace {

// The mask test must hold for the code as other languages hold it: unsigned,
// a negative 32-bit integer, or that integer widened to 64 bits.
TEST(QualdenIsError, HoldsForEverySpellingOfTheFamily) {
    const std::uint32_t codes[] = {QUALDEN_E_OVERFLOW,      QUALDEN_E_INDEX,           QUALDEN_E_FLOATING_POINT,
                                   QUALDEN_E_OUT_OF_MEMORY, QUALDEN_E_INVALID_POINTER, QUALDEN_E_SYSTEM_FUNCTION};
    for (const std::uint32_t code : codes) {
        const auto asInt32 = static_cast<std::int32_t>(code);
        EXPECT_TRUE(QUALDEN_IS_ERROR(code)) << std::hex << code;
        EXPECT_TRUE(QUALDEN_IS_ERROR(asInt32)) << asInt32;
        EXPECT_TRUE(QUALDEN_IS_ERROR(static_cast<std::int64_t>(asInt32))) << asInt32;
        EXPECT_LT(asInt32, 0);
    }
    EXPECT_EQ(static_cast<std::int32_t>(QUALDEN_E_OVERFLOW), -525533183);
}

TEST(QualdenIsError, RejectsOtherCodes) {
    const std::uint32_t others[] = {0, 0xC0000005u, 0xE06D7363u, 0x20474343u, 0xE0AC0001u, 0xE0AE0001u};
    for (const std::uint32_t code : others) {
        EXPECT_FALSE(QUALDEN_IS_ERROR(code)) << std::hex << code;
        EXPECT_FALSE(QUALDEN_IS_ERROR(static_cast<std::int32_t>(code))) << std::hex << code;
    }
}

}  // namespace
