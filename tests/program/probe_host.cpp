// Runs the window test's probes inside Varnick, on its own window thread: the
// test hooks that thread's message retrieval with ProbeHook, which the system
// loads into Varnick, and posts it a request. No thread is created in Varnick,
// so a probe cannot race its window thread for the loader or a box.

#include <cstring>

#include <windows.h>

#include "owners.h"
#include "probe_request.h"

namespace {

void RunRequest() {
    wchar_t sectionName[64];
    wchar_t doneName[64];
    ProbeNames(GetCurrentProcessId(), sectionName, doneName);
    const qualden::unique_handle section(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, sectionName));
    const qualden::unique_handle done(OpenEventW(EVENT_MODIFY_STATE, FALSE, doneName));
    if (!section || !done) return;
    auto* request = static_cast<ProbeRequest*>(
        MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ProbeRequest)));
    if (request != nullptr) {
        request->result = 0;
        // Kept loaded: later requests find it, and Varnick ends with it.
        const HMODULE probe = LoadLibraryW(request->dllPath);
        using Routine = DWORD(WINAPI*)(void*);
        const FARPROC found = probe != nullptr ? GetProcAddress(probe, request->exportName) : nullptr;
        if (found != nullptr)
            request->result = reinterpret_cast<Routine>(reinterpret_cast<void*>(found))(request->bytes);
        UnmapViewOfFile(request);
    }
    SetEvent(done.get());
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeHook(int code, WPARAM removed, LPARAM param) {
    const auto* message = reinterpret_cast<const MSG*>(param);
    if (code == HC_ACTION && removed == PM_REMOVE && message->hwnd == nullptr && message->message == ProbeMessage()) {
        RunRequest();
    }
    return CallNextHookEx(nullptr, code, removed, param);
}
