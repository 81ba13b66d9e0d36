#pragma once
// What the window test hands the icon probe inside Varnick, and gets back.
// Icons are told apart by comparing them with the system's and the program's
// own inside that process, where the handles and pixels can be read.

#include <windows.h>

enum class BoxIcon : int { None, Information, Error, Warning, Question, Other, NoBox };

struct BoxIconProbe {
    HWND box;      // in
    BoxIcon icon;  // out
};

struct FormIconProbe {
    HWND form;            // in
    BOOL bigIsProgram;    // out: the title bar's and task switcher's large icon is the program's
    BOOL smallIsProgram;  // out: the small one is the program's at the small-icon size
    BOOL bigIsDefault;    // out: the large icon is the system's default application icon
};
