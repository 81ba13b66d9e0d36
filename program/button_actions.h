#pragma once
// What each of Form1's buttons does when pressed.

#include <windows.h>

#include "form_layout.h"

namespace varnick {

// Runs `action` with `form` owning its boxes. A failure stops the action,
// releases what it held and is shown in an error box; nothing leaves this
// function.
void RunButtonAction(ButtonAction action, HWND form) noexcept;

}  // namespace varnick
