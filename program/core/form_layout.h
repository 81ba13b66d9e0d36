#pragma once
// Form1 as its user sees it: captions, positions in twips, tab order (the
// order of kButtons), and the button font.

#include <array>

namespace varnick {

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

struct ButtonLayout {
    const wchar_t* name;
    const wchar_t* caption;
    TwipsRect rect;
};

inline constexpr const wchar_t* kFormCaption = L"Form1";
inline constexpr int kClientWidthTwips = 4260;
inline constexpr int kClientHeightTwips = 2955;

inline constexpr std::array<ButtonLayout, 5> kButtons{{
    {L"Command1", L"消息框测试(VB)", {315, 180, 3660, 510}},
    {L"Command2", L"消息框测试(API)", {315, 720, 3660, 510}},
    {L"Command3", L"两数相加测试", {315, 1260, 3660, 510}},
    {L"Command4", L"返回指定长度随机字符串测试(LPSTR)", {315, 1800, 3660, 510}},
    {L"Command5", L"返回指定长度随机字符串测试(BSTR)", {315, 2340, 3660, 510}},
}};

inline constexpr const wchar_t* kButtonFontFace = L"宋体";
inline constexpr int kButtonFontPoints = 9;
inline constexpr int kButtonFontWeight = 400;
inline constexpr int kButtonFontCharset = 134;  // GB2312

}  // namespace varnick
