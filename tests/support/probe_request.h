#pragma once
// A request that the window test leaves for the probe host inside Varnick:
// which probe to load, which of its routines to run, and the bytes it works
// on. It travels in a section named after Varnick's process id.

#include <cstdint>

#include <windows.h>

struct ProbeRequest {
    wchar_t dllPath[MAX_PATH];
    char exportName[64];
    DWORD result;  // what the routine returned; 0 when it could not run
    BYTE bytes[4096];
};

// The section and the event that says the request has run.
inline void ProbeNames(DWORD pid, wchar_t (&section)[64], wchar_t (&done)[64]) {
    wsprintfW(section, L"Local\\QualdenProbe.%08lX", pid);
    wsprintfW(done, L"Local\\QualdenProbeDone.%08lX", pid);
}

// The thread message that asks the host to run the request.
inline UINT ProbeMessage() { return RegisterWindowMessageW(L"QualdenProbeRequest"); }
