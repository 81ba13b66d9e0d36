// Stands in for Qualden.dll with a TestReturnStr that replaces the string it
// gets by reference, as the in-out rule allows a callee to do: it frees the
// old string and leaves a new one of 40 letters, and after kReplacingCalls
// such calls leaves null. It counts the program's frees
// of both by taking the place of SysFreeString in Varnick's import table;
// Wine's string cache would otherwise hide a second free of the old one.

#include <cstdint>
#include <cstring>

#include <windows.h>
#include <oleauto.h>

#include "replacing_library.h"

namespace {

using FreeFn = void(WINAPI*)(BSTR);
FreeFn realFree = nullptr;
BSTR replaced = nullptr;     // the program's string, freed here
BSTR replacement = nullptr;  // what the program got instead
FreeCounts counts{};

void WINAPI CountingFree(BSTR text) {
    if (text != nullptr && text == replaced) {
        InterlockedIncrement(&counts.oldFreedAfter);
        return;  // freeing it again would corrupt the heap
    }
    if (text != nullptr && text == replacement) InterlockedIncrement(&counts.newFreed);
    realFree(text);
}

// Points every import of SysFreeString in the program's own image at CountingFree.
void HookProgramFrees() {
    if (realFree != nullptr) return;
    realFree = reinterpret_cast<FreeFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), "SysFreeString")));
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         directory.VirtualAddress != 0 && import->Name != 0; ++import) {
        for (auto* slot = reinterpret_cast<ULONG_PTR*>(base + import->FirstThunk); *slot != 0; ++slot) {
            if (*slot != reinterpret_cast<ULONG_PTR>(realFree)) continue;
            DWORD protection = 0;
            VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
            *slot = reinterpret_cast<ULONG_PTR>(&CountingFree);
            VirtualProtect(slot, sizeof *slot, protection, &protection);
        }
    }
}

}  // namespace

extern "C" __declspec(dllexport) std::int32_t WINAPI TestReturnStr(std::int32_t count, char** textRef) {
    HookProgramFrees();
    const auto length = static_cast<UINT>(std::strlen(kReplacementLetters));
    // Made before the old one goes, so that the cache cannot hand back the same address.
    replacement = counts.calls < kReplacingCalls ? SysAllocStringByteLen(kReplacementLetters, length) : nullptr;
    replaced = reinterpret_cast<BSTR>(*textRef);
    *textRef = reinterpret_cast<char*>(replacement);
    realFree(replaced);
    InterlockedIncrement(&counts.calls);
    return count;
}

extern "C" __declspec(dllexport) DWORD WINAPI ReadFrees(void* parameter) {
    *static_cast<FreeCounts*>(parameter) = counts;
    return 1;
}
