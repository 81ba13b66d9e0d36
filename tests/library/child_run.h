#pragma once
// Runs this test program again in a new process with arguments, for what can
// only be seen from outside: a fresh process's state, or how one ends.

#include <string>

#include <windows.h>

#include "child_process.h"
#include "program_paths.h"

namespace qualden_test {

inline CapturedRun RunSelf(const std::wstring& arguments, DWORD timeoutMs = 20'000) {
    const std::wstring path = OwnPath();
    if (path.empty()) return {};
    return RunCapturing(L"\"" + path + L"\" " + arguments, {}, timeoutMs);
}

}  // namespace qualden_test
