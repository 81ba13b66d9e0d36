#pragma once
// Runs this test program again in a new process with arguments, for what can
// only be seen from outside: a fresh process's state, or how one ends.

#include <string>

#include <windows.h>

#include "child_process.h"

namespace qualden_test {

inline CapturedRun RunSelf(const std::wstring& arguments, DWORD timeoutMs = 20'000) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return {};
    return RunCapturing(L"\"" + std::wstring(path, length) + L"\" " + arguments, {}, timeoutMs);
}

}  // namespace qualden_test
