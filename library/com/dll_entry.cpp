// The library's load entry and its four server exports. The identifiers come
// from the header widl makes of qualden.idl, the version, ProgID and threading
// model from the build, which writes the same into the assembly manifest.
#include <type_traits>

#include "com/server.h"

#include <initguid.h>

#include "qualden_idl.h"

namespace {

constexpr qualden::com::ServerDescription kServer{
    LIBID_Qualden, QUALDEN_TYPELIB_MAJOR, QUALDEN_TYPELIB_MINOR,   QUALDEN_TYPELIB_LCID,
    CLSID_Class1,  QUALDEN_PROG_ID,       QUALDEN_THREADING_MODEL, IID__Class1,
};

// Nothing but the C runtime's start-up runs while the library loads.
static_assert(std::is_trivially_destructible_v<qualden::com::ServerState>);
constinit qualden::com::ServerState serverState;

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
