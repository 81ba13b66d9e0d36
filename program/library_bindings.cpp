#include "library_bindings.h"

#include "ansi_bstr.h"
#include "error_text.h"
#include "program_error.h"
#include "qualden_catch.h"
#include "owners.h"

namespace varnick::library {
namespace {

using MsgboxVBFn = VARIANT*(WINAPI*)(VARIANT*, const char*);
using MsgboxFn = VARIANT*(WINAPI*)(VARIANT*);
using AddNumFn = std::int32_t(WINAPI*)(std::int32_t, std::int32_t);
using ReturnByteFn = std::int32_t(WINAPI*)(std::int32_t, char*);
using ReturnStrFn = std::int32_t(WINAPI*)(std::int32_t, char**);

// The cache slots, one per declared function, empty until its first call.
MsgboxVBFn msgboxVBSlot = nullptr;
MsgboxFn msgboxSlot = nullptr;
AddNumFn addNumSlot = nullptr;
ReturnByteFn returnByteSlot = nullptr;
ReturnStrFn returnStrSlot = nullptr;

HMODULE LoadedLibrary() {
    static qualden::unique_hmodule library;
    if (!library) {
        // The program's own folder, then the system folder; never the current
        // directory or PATH.
        library.reset(LoadLibraryExW(kLibraryFileName, nullptr,
                                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (!library) {
            const DWORD error = GetLastError();
            throw ProgramError(LibraryNotLoadedText(error));
        }
    }
    return library.get();
}

template <class Fn>
Fn Bound(Fn& slot, const wchar_t* exportName) {
    if (slot == nullptr) {
        char name[64] = {};
        WideCharToMultiByte(CP_ACP, 0, exportName, -1, name, sizeof name - 1, nullptr, nullptr);
        const FARPROC address = GetProcAddress(LoadedLibrary(), name);
        if (address == nullptr) {
            const DWORD error = GetLastError();
            throw ProgramError(ExportNotFoundText(exportName, error));
        }
        slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
    }
    return slot;
}

// Runs `call`, which holds nothing that needs destroying, and turns a library
// exception into the program's error after the call's frames are gone.
template <class Call>
void CallLibrary(Call& call) {
    const DWORD code = qualden::CallCatching(call);
    if (code != 0) throw ProgramError(LibraryErrorText(code));
}

}  // namespace

void TestMsgboxVB(VARIANT* result, const std::wstring& text) {
    const MsgboxVBFn fn = Bound(msgboxVBSlot, L"TestMsgboxVB");
    const qualden::unique_bstr ansi = ToAnsiBstr(text);
    const char* payload = reinterpret_cast<const char*>(ansi.get());
    auto call = [&] { fn(result, payload); };
    CallLibrary(call);
}

void TestMsgbox(VARIANT* result) {
    const MsgboxFn fn = Bound(msgboxSlot, L"TestMsgbox");
    auto call = [&] { fn(result); };
    CallLibrary(call);
}

std::int32_t TestAddNum(std::int32_t a, std::int32_t b) {
    const AddNumFn fn = Bound(addNumSlot, L"TestAddNum");
    std::int32_t sum = 0;
    auto call = [&] { sum = fn(a, b); };
    CallLibrary(call);
    return sum;
}

std::int32_t TestReturnByte(std::int32_t count, char* buffer) {
    const ReturnByteFn fn = Bound(returnByteSlot, L"TestReturnByte");
    std::int32_t length = 0;
    auto call = [&] { length = fn(count, buffer); };
    CallLibrary(call);
    return length;
}

std::int32_t TestReturnStr(std::int32_t count, std::wstring& text) {
    const ReturnStrFn fn = Bound(returnStrSlot, L"TestReturnStr");
    // An in-out string: a callee that replaces it frees the old one, and the
    // variable's owner frees whatever it holds after the call, once.
    qualden::unique_bstr variable = ToAnsiBstr(text);
    char** textRef = reinterpret_cast<char**>(variable.addressof());
    std::int32_t copied = 0;
    auto call = [&] { copied = fn(count, textRef); };
    CallLibrary(call);
    text = FromAnsiBstr(variable.get());  // a null left there reads as empty
    return copied;
}

}  // namespace varnick::library
