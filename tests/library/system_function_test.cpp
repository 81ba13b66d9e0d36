// A system function the library cannot bind at its first use raises the
// system-function code, with no box shown and nothing written: each row loads
// the library afresh, makes its import of GetProcAddress or LoadLibraryExW
// fail for one name, and calls an export that needs that name. Once the
// import works again, the same call does too.
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include <windows.h>

#include "call_raising.h"
#include "caller_strings.h"
#include "gtest_support.h"
#include "message_box.h"
#include "patched_import.h"
#include "qualden.h"

using namespace qualden_test;

namespace {

// The one name the patched import refuses, narrow for GetProcAddress and wide
// for LoadLibraryExW.
const char* refusedFunction = nullptr;
const wchar_t* refusedLibrary = nullptr;

FARPROC WINAPI RefusingGetProcAddress(HMODULE module, LPCSTR name) {
    const bool byName = (reinterpret_cast<std::uintptr_t>(name) >> 16) != 0;
    if (byName && refusedFunction != nullptr && std::strcmp(name, refusedFunction) == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return GetProcAddress(module, name);
}

HMODULE WINAPI RefusingLoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags) {
    if (refusedLibrary != nullptr && _wcsicmp(name, refusedLibrary) == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadLibraryExW(name, file, flags);
}

// What a row's call hands over: a record and a buffer it must leave alone.
struct CallerMemory {
    VARIANT record;
    char buffer[8];
};

using Call = void (*)(HMODULE module, CallerMemory& memory);

template <class F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void CallMsgbox(HMODULE module, CallerMemory& memory) {
    Export<decltype(&TestMsgbox)>(module, "TestMsgbox")(&memory.record);
}

void CallMsgboxVB(HMODULE module, CallerMemory& memory) {
    static const AnsiBstr text("x");
    Export<decltype(&TestMsgboxVB)>(module, "TestMsgboxVB")(&memory.record, text.payload());
}

void CallReturnByte(HMODULE module, CallerMemory& memory) {
    Export<decltype(&TestReturnByte)>(module, "TestReturnByte")(5, memory.buffer);
}

}  // namespace

TEST(SystemFunction, AFunctionThatCannotBeBoundRaisesItsCodeAndShowsNoBox) {
    struct Row {
        const char* import;   // kernel32's function the library's import of it refuses one name
        const char* refused;  // as the failure names it
        const char* function;
        const wchar_t* library;
        const char* call;
        Call make;
        std::size_t boxes;  // shown by the call once the import works again
    };
    const Row rows[] = {
        {"GetProcAddress", "MessageBoxA", "MessageBoxA", nullptr, "TestMsgbox", CallMsgbox, 1},
        {"GetProcAddress", "MessageBoxW", "MessageBoxW", nullptr, "TestMsgboxVB", CallMsgboxVB, 1},
        {"GetProcAddress", "GetActiveWindow", "GetActiveWindow", nullptr, "TestMsgboxVB", CallMsgboxVB, 1},
        {"GetProcAddress", "lstrlenA", "lstrlenA", nullptr, "TestReturnByte", CallReturnByte, 0},
        {"LoadLibraryExW", "user32.dll", nullptr, L"user32.dll", "TestMsgbox", CallMsgbox, 1},
        {"LoadLibraryExW", "user32.dll", nullptr, L"user32.dll", "TestMsgboxVB", CallMsgboxVB, 1},
        {"LoadLibraryExW", "kernel32.dll", nullptr, L"kernel32.dll", "TestReturnByte", CallReturnByte, 0},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.call, " with ", row.import, " refusing ", row.refused);
        const HMODULE module = LoadLibraryW(L"Qualden.dll");
        EXPECT_TRUE(module != nullptr);
        if (module == nullptr) return;
        refusedFunction = row.function;
        refusedLibrary = row.library;
        void* const replacement = row.function != nullptr ? reinterpret_cast<void*>(RefusingGetProcAddress)
                                                          : reinterpret_cast<void*>(RefusingLoadLibraryExW);
        PatchedImport patched(module, row.import, replacement);
        EXPECT_TRUE(patched.found());

        CallerMemory memory;
        std::memset(static_cast<void*>(&memory), 0xCD, sizeof memory);
        const CallerMemory before = memory;
        Raised raised;
        {
            BoxWatcher watcher;
            raised = CallRaising([&] { row.make(module, memory); });
            EXPECT_EQ(watcher.Seen().size(), std::size_t{0});
        }
        EXPECT_EQ(raised.code, DWORD{QUALDEN_E_SYSTEM_FUNCTION});
        EXPECT_EQ(raised.seen, 1);
        EXPECT_EQ(Hex(&memory, sizeof memory), Hex(&before, sizeof before));

        // Nothing failed is kept: the next call binds and works.
        patched.Restore();
        memory.buffer[sizeof memory.buffer - 1] = '\0';
        {
            BoxWatcher watcher;
            raised = CallRaising([&] { row.make(module, memory); });
            EXPECT_EQ(watcher.Seen().size(), row.boxes);
        }
        EXPECT_EQ(raised.code, DWORD{0});
        refusedFunction = nullptr;
        refusedLibrary = nullptr;
        FreeLibrary(module);
        // The next row needs a copy that has bound nothing yet.
        EXPECT_TRUE(GetModuleHandleW(L"Qualden.dll") == nullptr);
    }
}
