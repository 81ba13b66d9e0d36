#pragma once
// The real Qualden.dll, loaded by file name as an outside caller loads it,
// with its five plain exports bound by name.

#include <type_traits>

#include <windows.h>

#include "qualden.h"

namespace stress {

struct LibraryExports {
    decltype(&TestAddNum) addNum = nullptr;
    decltype(&TestMsgbox) msgbox = nullptr;
    decltype(&TestMsgboxVB) msgboxVB = nullptr;
    decltype(&TestReturnByte) returnByte = nullptr;
    decltype(&TestReturnStr) returnStr = nullptr;

    bool Complete() const {
        return addNum && msgbox && msgboxVB && returnByte && returnStr;
    }
};

// Loaded once and kept for the life of the process, as the program keeps it.
inline const LibraryExports& Library() {
    static const LibraryExports exports = [] {
        LibraryExports bound;
        const HMODULE module = LoadLibraryW(L"Qualden.dll");
        if (module == nullptr) return bound;
        const auto bind = [module](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
                reinterpret_cast<void*>(GetProcAddress(module, name)));
        };
        bind(bound.addNum, "TestAddNum");
        bind(bound.msgbox, "TestMsgbox");
        bind(bound.msgboxVB, "TestMsgboxVB");
        bind(bound.returnByte, "TestReturnByte");
        bind(bound.returnStr, "TestReturnStr");
        return bound;
    }();
    return exports;
}

inline bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool AllLetters(const char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        if (!IsLetter(static_cast<unsigned char>(bytes[i]))) return false;
    }
    return true;
}

}  // namespace stress
