#pragma once
// Where this program runs from: the files a test or tool starts, loads or
// copies lie beside it.

#include <string>
#include <vector>

#include <windows.h>

namespace qualden_test {

// The folder part of `path`, with its trailing backslash (empty when there is none).
inline std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

// This program's full path; empty if the system cannot give it.
inline std::wstring OwnPath() {
    // A build folder may lie deeper than MAX_PATH.
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length == path.size()) return {};
    return std::wstring(path.data(), length);
}

// The folder this program runs from, with a trailing backslash.
inline std::wstring OwnFolder() { return FolderOf(OwnPath()); }

}  // namespace qualden_test
