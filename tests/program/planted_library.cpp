// A marked Qualden.dll that the window test puts in Varnick's working
// directory only. If it is ever loaded it leaves a mark file beside itself,
// and its TestAddNum answers 666 instead of the sum.

#include <cstdint>

#include <windows.h>

#include "owners.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[MAX_PATH + 16] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    DWORD slash = length;
    while (slash > 0 && path[slash - 1] != L'\\') --slash;
    lstrcpyW(path + slash, L"planted_ran");
    const HANDLE created = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const qualden::unique_handle mark(created == INVALID_HANDLE_VALUE ? nullptr : created);
    return TRUE;
}

extern "C" __declspec(dllexport) std::int32_t WINAPI TestAddNum(std::int32_t, std::int32_t) { return 666; }
