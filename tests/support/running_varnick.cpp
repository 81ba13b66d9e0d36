/*
 * Drives a started Varnick from outside through its process id, thread id and windows. The
 * constructor starts the process, and WaitForForm polls the top-level windows until the form
 * shows; the handle it returns is what Buttons and CloseAndWait work on. HasModule looks in a
 * fresh module snapshot at each call. RunInside passes a ProbeRequest through a named section, has
 * a message hook run it in the other process, and waits on a named event before it reads the
 * answer.
 */
#include "running_varnick.h"

#include <tlhelp32.h>

#include <cstring>
#include <cwctype>

#include "owners.h"
#include "probe_request.h"

namespace qualden_test {
namespace {

std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

struct FormSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<FormSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // All three tests are needed: another process may also show a Form1, and this process may own
    // hidden or differently named windows.
    if (pid == search.pid && IsWindowVisible(window) && WindowText(window) == L"Form1") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// Base address of the module called `fileName` in process `pid`, or null.
BYTE* ModuleBase(DWORD pid, const std::wstring& fileName) {
    const HANDLE opened = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    // A failed snapshot gives INVALID_HANDLE_VALUE, not null. HasModule then answers false, just
    // as for a module that is not loaded.
    if (opened == INVALID_HANDLE_VALUE) return nullptr;
    const qualden::unique_handle snapshot(opened);
    BYTE* base = nullptr;
    MODULEENTRY32W entry{};
    // Module32FirstW fails unless the size is set first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot.get(), &entry); more; more = Module32NextW(snapshot.get(), &entry)) {
        if (Lower(entry.szModule) == Lower(fileName)) {
            base = entry.modBaseAddr;
            break;
        }
    }
    return base;
}

}  // namespace

std::vector<HWND> Buttons(HWND form) {
    std::vector<HWND> buttons;
    // Direct children are taken whatever their window class, so an index into the result counts
    // every child of the form.
    for (HWND child = GetWindow(form, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        buttons.push_back(child);
    }
    return buttons;
}

RunningVarnick::RunningVarnick(const std::wstring& exePath, const std::wstring& workingFolder)
    : child_(L"\"" + exePath + L"\"", workingFolder.empty() ? FolderOf(exePath) : workingFolder) {}

HWND RunningVarnick::WaitForForm() {
    if (!started()) return nullptr;
    // The result is not checked, since the polling below decides. The two waits together can last
    // about 40 seconds.
    WaitForInputIdle(process(), 20000);
    FormSearch search{pid(), nullptr};
    WaitFor([&] {
        EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

bool RunningVarnick::HasModule(const std::wstring& fileName) const { return ModuleBase(pid(), fileName) != nullptr; }

bool RunningVarnick::RunInside(const std::wstring& dllPath, const char* exportName, void* bytes, std::size_t size) {
    ProbeRequest* request = nullptr;
    // The limits leave room for the terminating nulls: a path of 259 characters and a name of 63
    // still fit, and so do exactly 4096 bytes.
    if (size > sizeof request->bytes || dllPath.size() >= MAX_PATH || std::strlen(exportName) >= 64) return false;
    wchar_t sectionName[64];
    wchar_t doneName[64];
    ProbeNames(pid(), sectionName, doneName);
    const qualden::unique_handle section(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ProbeRequest), sectionName));
    const qualden::unique_handle done(CreateEventW(nullptr, FALSE, FALSE, doneName));
    if (!section || !done) return false;
    request = static_cast<ProbeRequest*>(MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, sizeof(ProbeRequest)));
    if (request == nullptr) return false;
    std::memcpy(request->dllPath, dllPath.c_str(), (dllPath.size() + 1) * sizeof(wchar_t));
    std::strcpy(request->exportName, exportName);
    // Zero beforehand, so an event set without a successful run still counts as failure.
    request->result = 0;
    std::memcpy(request->bytes, bytes, size);

    // The hook runs inside Varnick when its window thread next takes a message.
    const qualden::unique_hmodule host(LoadLibraryW((OwnFolder() + L"varnick_probe_host.dll").c_str()));
    const auto hookProc =
        host ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(host.get(), "ProbeHook"))) : nullptr;
    const HHOOK hook = hookProc ? SetWindowsHookExW(WH_GETMESSAGE, hookProc, host.get(), threadId()) : nullptr;
    // The result is read only after the event is signalled. On failure or timeout the caller's
    // bytes stay as they were.
    bool ok = hook != nullptr && PostThreadMessageW(threadId(), ProbeMessage(), 0, 0) &&
              WaitForSingleObject(done.get(), 20000) == WAIT_OBJECT_0 && request->result != 0;
    if (ok) std::memcpy(bytes, request->bytes, size);
    // The hook must go before `host` leaves scope, because its procedure lies in that library.
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    UnmapViewOfFile(request);
    return ok;
}

DWORD RunningVarnick::CloseAndWait(HWND form) {
    PostMessageW(form, WM_CLOSE, 0, 0);
    return child_.WaitForExit(20000);
}

}  // namespace qualden_test
