// The library's load entry and its four in-process server exports: thin
// forwarders into the component runtime, which get the library's
// self-description and its state handed in ahead of the caller's arguments.
#include <windows.h>

#include <objbase.h>

#include "com/component_runtime.h"
#include "com/server_description.h"
#include "com/server_state.h"

namespace {

qualden::com::ServerState serverState;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved) {
    return qualden::com::OnLoaderNotification(serverState, module, reason, reserved);
}

STDAPI DllCanUnloadNow() { return qualden::com::CanUnloadNow(serverState); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return qualden::com::GetClassObject(qualden::com::QualdenServer(), serverState, clsid, riid, ppv);
}

STDAPI DllRegisterServer() { return qualden::com::RegisterServer(qualden::com::QualdenServer(), serverState); }

STDAPI DllUnregisterServer() { return qualden::com::UnregisterServer(qualden::com::QualdenServer(), serverState); }

}  // extern "C"
