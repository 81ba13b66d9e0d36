#pragma once
// The real Qualden.dll as an outside caller binds it: loaded by file name from
// beside the test program, each export looked up by name at run time.

#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "owners.h"
#include "qualden.h"

namespace qualden_test {

struct BoundLibrary {
    HMODULE module = nullptr;
    decltype(&TestAddNum) addNum = nullptr;
    decltype(&TestMsgbox) msgbox = nullptr;
    decltype(&TestMsgboxVB) msgboxVB = nullptr;
    decltype(&TestReturnByte) returnByte = nullptr;
    decltype(&TestReturnStr) returnStr = nullptr;
};

template <class F>
F BindExport(HMODULE module, const char* name) {
    auto* address = reinterpret_cast<void*>(GetProcAddress(module, name));
    if (address == nullptr) {
        std::printf("Qualden.dll has no export %s (error %lu)\n", name, GetLastError());
        std::exit(2);
    }
    return reinterpret_cast<F>(address);
}

// Every test needs the library loaded; without it there is nothing to test.
inline HMODULE LibraryModule() {
    // Loaded for as long as the test runs.
    static const qualden::unique_hmodule loaded(LoadLibraryW(L"Qualden.dll"));
    if (loaded.get() == nullptr) {
        std::printf("cannot load Qualden.dll (error %lu)\n", GetLastError());
        std::exit(2);
    }
    return loaded.get();
}

// The five exports, bound by name; a missing one ends the test program.
inline const BoundLibrary& Library() {
    static const BoundLibrary bound = [] {
        const HMODULE module = LibraryModule();
        BoundLibrary library;
        library.module = module;
        library.addNum = BindExport<decltype(&TestAddNum)>(module, "TestAddNum");
        library.msgbox = BindExport<decltype(&TestMsgbox)>(module, "TestMsgbox");
        library.msgboxVB = BindExport<decltype(&TestMsgboxVB)>(module, "TestMsgboxVB");
        library.returnByte = BindExport<decltype(&TestReturnByte)>(module, "TestReturnByte");
        library.returnStr = BindExport<decltype(&TestReturnStr)>(module, "TestReturnStr");
        return library;
    }();
    return bound;
}

}  // namespace qualden_test
