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

#include "caller_strings.h"
#include "message_box.h"
#include "call_raising.h"
#include "qualden.h"
#include "wine_test.h"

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

// The slot of `module`'s import address table that holds kernel32's
// `function`, or null.
void** ImportSlot(HMODULE module, const char* function) {
    auto* const base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), "kernel32.dll") != 0) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* const slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (std::size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return reinterpret_cast<void**>(&slots[i].u1.Function);
            }
        }
    }
    return nullptr;
}

// One import slot pointed at a replacement for as long as it lives.
class PatchedImport {
public:
    PatchedImport(HMODULE module, const char* function, void* replacement) : slot_(ImportSlot(module, function)) {
        if (slot_ != nullptr) original_ = Write(replacement);
    }
    ~PatchedImport() { Restore(); }
    PatchedImport(const PatchedImport&) = delete;
    PatchedImport& operator=(const PatchedImport&) = delete;

    bool found() const noexcept { return slot_ != nullptr; }
    void Restore() {
        if (slot_ != nullptr && original_ != nullptr) Write(original_);
        original_ = nullptr;
    }

private:
    void* Write(void* value) {
        DWORD old;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
        void* const before = *slot_;
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, old, &old);
        return before;
    }

    void** slot_;
    void* original_ = nullptr;
};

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

TEST_CASE(AFunctionThatCannotBeBoundRaisesItsCodeAndShowsNoBox) {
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
        CHECK(module != nullptr);
        if (module == nullptr) return;
        refusedFunction = row.function;
        refusedLibrary = row.library;
        void* const replacement = row.function != nullptr ? reinterpret_cast<void*>(RefusingGetProcAddress)
                                                          : reinterpret_cast<void*>(RefusingLoadLibraryExW);
        PatchedImport patched(module, row.import, replacement);
        CHECK(patched.found());

        CallerMemory memory;
        std::memset(static_cast<void*>(&memory), 0xCD, sizeof memory);
        const CallerMemory before = memory;
        Raised raised;
        {
            BoxWatcher watcher;
            raised = CallRaising([&] { row.make(module, memory); });
            CHECK_EQ(watcher.Seen().size(), std::size_t{0});
        }
        CHECK_EQ(raised.code, DWORD{QUALDEN_E_SYSTEM_FUNCTION});
        CHECK_EQ(raised.seen, 1);
        CHECK_EQ(Hex(&memory, sizeof memory), Hex(&before, sizeof before));

        // Nothing failed is kept: the next call binds and works.
        patched.Restore();
        memory.buffer[sizeof memory.buffer - 1] = '\0';
        {
            BoxWatcher watcher;
            raised = CallRaising([&] { row.make(module, memory); });
            CHECK_EQ(watcher.Seen().size(), row.boxes);
        }
        CHECK_EQ(raised.code, DWORD{0});
        refusedFunction = nullptr;
        refusedLibrary = nullptr;
        FreeLibrary(module);
        // The next row needs a copy that has bound nothing yet.
        CHECK(GetModuleHandleW(L"Qualden.dll") == nullptr);
    }
}

WINE_TEST_MAIN
