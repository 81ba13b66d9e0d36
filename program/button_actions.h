#pragma once
// What each of Form1's buttons does when pressed.

#include <cstddef>

#include <windows.h>

namespace varnick {

inline constexpr std::size_t kActionCount = 5;

// Runs the action of button `index` (0 for Command1) with `form` owning its
// boxes. A failure stops the action, releases what it held and is shown in
// an error box; nothing leaves this function.
void RunButtonAction(std::size_t index, HWND form) noexcept;

}  // namespace varnick
