// The library's load entry and its four in-process server exports: thin
// forwarders into the component runtime, which get the library's
// self-description and its state handed in ahead of the caller's arguments.
// The identifiers come from the header widl generates from qualden.idl, so
// the type library and the registration cannot disagree.
#include <windows.h>

#include <objbase.h>

#include <initguid.h>

#include "qualden_idl.h"

#include "com/server.h"

namespace {

// Locale 0. The type library's version (read from qualden.idl), the ProgID
// and the threading model come from the build, which writes the same into
// the assembly manifest.
constexpr qualden::com::ServerDescription kServer{
    LIBID_Qualden, QUALDEN_TYPELIB_MAJOR, QUALDEN_TYPELIB_MINOR,   0,
    CLSID_Class1,  QUALDEN_PROG_ID,       QUALDEN_THREADING_MODEL, IID__Class1,
};

qualden::com::ServerState serverState;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved) {
    return qualden::com::OnLoaderNotification(serverState, module, reason, reserved);
}

STDAPI DllCanUnloadNow() { return qualden::com::CanUnloadNow(serverState); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return qualden::com::GetClassObject(kServer, serverState, clsid, riid, ppv);
}

STDAPI DllRegisterServer() { return qualden::com::RegisterServer(kServer, serverState); }

STDAPI DllUnregisterServer() { return qualden::com::UnregisterServer(kServer, serverState); }

}  // extern "C"
