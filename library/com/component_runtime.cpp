#include "com/component_runtime.h"

#include "com/class_factory.h"
#include "com/hresult.h"
#include "com/server_description.h"
#include "com/server_state.h"
#include "com/system_calls.h"

namespace qualden::com {

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void* reserved) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        state.Attach(module);
        DisableThreadLibraryCalls(module);
    }
    // A null reserved argument means FreeLibrary, with oleaut32 still loaded;
    // at process exit it may be gone, and the process takes everything anyway.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) state.ReleaseTypes();
    return TRUE;
}

HRESULT CanUnloadNow(const ServerState& state) noexcept { return state.Idle() ? S_OK : S_FALSE; }

HRESULT GetClassObject(const ServerDescription& server, ServerState& state, REFCLSID clsid, REFIID riid,
                       void** ppv) noexcept {
    if (ppv == nullptr) return HresultFor(ErrorKind::InvalidPointer);
    *ppv = nullptr;
    const HRESULT bound = sys::Bind();
    if (FAILED(bound)) return bound;
    for (const auto& entry : server.classes)
        if (*entry.clsid == clsid) return ClassFactory::Make(state, riid, ppv, server, entry);
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace qualden::com
