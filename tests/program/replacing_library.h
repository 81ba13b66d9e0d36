#pragma once
// What the window test reads back from the replacing stand-in inside Varnick.

#include <windows.h>

struct FreeCounts {
    LONG calls;          // TestReturnStr calls that replaced the string
    LONG oldFreedAfter;  // frees of the replaced string by the program, after the stand-in freed it
    LONG newFreed;       // frees of the replacement by the program
};

// The letters the replacement holds.
inline constexpr char kReplacementLetters[] = "ReplacedByTheLibraryReplacedByTheLibrary";

// Calls that leave a replacement; the one after them leaves null instead.
inline constexpr LONG kReplacingCalls = 2;
