#include <algorithm>

#include <gtest/gtest.h>

#include "form_layout.h"
#include "twips.h"

namespace varnick {
namespace {

struct TwipsCase {
    int twips;
    int dpi;
    int pixels;
};

TEST(TwipsToPixels, ConvertsAtTheGivenDpi) {
    const TwipsCase cases[] = {
        {315, 96, 21},    {3660, 96, 244}, {510, 96, 34},    {4260, 96, 284},  {2955, 96, 197},  {315, 144, 32},
        {3660, 144, 366}, {510, 144, 51},  {4260, 144, 426}, {2955, 144, 296}, {180, 120, 15},   {15, 96, 1},
        {7, 96, 0},       {8, 96, 1},      {0, 144, 0},      {-315, 144, -32}, {1440, 192, 192},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " dpi";
    }
}

TEST(PointsToPixels, GivesTheFontHeight) {
    EXPECT_EQ(PointsToPixels(9, 96), 12);
    EXPECT_EQ(PointsToPixels(9, 144), 18);
    EXPECT_EQ(PointsToPixels(9, 120), 15);
}

TEST(FormLayout, KeepsEveryButtonInsideTheClientArea) {
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const auto& r = kButtons[i].rect;
        EXPECT_LE(r.left + r.width, kClientWidthTwips) << "button " << i;
        EXPECT_LE(r.top + r.height, kClientHeightTwips) << "button " << i;
    }
}

// A click is routed by control id: ids must be distinct and clear of the ids
// that Enter and Esc send, and every action must have its button.
TEST(FormLayout, GivesEveryButtonAnIdAndAnActionOfItsOwn) {
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        EXPECT_GT(kButtons[i].id, 2) << "button " << i;  // IDOK, IDCANCEL
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(kButtons[i].id, kButtons[j].id) << "buttons " << j << " and " << i;
        }
    }
    for (const ButtonAction action :
         {ButtonAction::MessageBoxTestVB, ButtonAction::MessageBoxTestApi, ButtonAction::AddTwoNumbersTest,
          ButtonAction::RandomStringLpstrTest, ButtonAction::RandomStringBstrTest}) {
        const auto buttons = std::count_if(kButtons.begin(), kButtons.end(),
                                           [&](const ButtonLayout& button) { return button.action == action; });
        EXPECT_EQ(buttons, 1) << "action " << static_cast<int>(action);
    }
}

}  // namespace
}  // namespace varnick
