#pragma once
// Form1 as its user sees it: each button's caption, position in twips,
// control id (named after the button) and action, in tab order; and the
// button font.

#include <array>

#include "resource.h"

namespace varnick {

// Holds a size, not a far corner: left 315 and width 3660 put the right edge at 3975.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

enum class ButtonAction {
    MessageBoxTestVB,
    MessageBoxTestApi,
    AddTwoNumbersTest,
    RandomStringLpstrTest,
    RandomStringBstrTest,
};

struct ButtonLayout {
    const wchar_t* caption;
    TwipsRect rect;
    int id;
    ButtonAction action;
};

inline constexpr const wchar_t* kFormCaption = L"Form1";
inline constexpr int kClientWidthTwips = 4260;
inline constexpr int kClientHeightTwips = 2955;

inline constexpr std::array kButtons{
    ButtonLayout{L"消息框测试(VB)", {315, 180, 3660, 510}, IDC_COMMAND1, ButtonAction::MessageBoxTestVB},
    ButtonLayout{L"消息框测试(API)", {315, 720, 3660, 510}, IDC_COMMAND2, ButtonAction::MessageBoxTestApi},
    ButtonLayout{L"两数相加测试", {315, 1260, 3660, 510}, IDC_COMMAND3, ButtonAction::AddTwoNumbersTest},
    ButtonLayout{
        L"返回指定长度随机字符串测试(LPSTR)",
        {315, 1800, 3660, 510},
        IDC_COMMAND4,
        ButtonAction::RandomStringLpstrTest,
    },
    ButtonLayout{
        L"返回指定长度随机字符串测试(BSTR)",
        {315, 2340, 3660, 510},
        IDC_COMMAND5,
        ButtonAction::RandomStringBstrTest,
    },
};

inline constexpr const wchar_t* kButtonFontFace = L"宋体";
inline constexpr int kButtonFontPoints = 9;
inline constexpr int kButtonFontWeight = 400;
inline constexpr int kButtonFontCharset = 134;  // GB2312

}  // namespace varnick
