#include "com/component_runtime.h"

#include "com/class_factory.h"
#include "com/registration.h"
#include "com/server_description.h"
#include "com/server_state.h"

namespace qualden::com {

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void*) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        state.Attach(module);
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}

HRESULT CanUnloadNow(const ServerState& state) noexcept { return state.Idle() ? S_OK : S_FALSE; }

HRESULT GetClassObject(const ServerDescription& server, ServerState& state, REFCLSID clsid, REFIID riid,
                       void** ppv) noexcept {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    for (const auto& entry : server.classes)
        if (*entry.clsid == clsid) return ClassFactory::Make(state, riid, ppv, entry);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept {
    return WriteRegistration(server, state);
}

HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept {
    return RemoveRegistration(server, state);
}

}  // namespace qualden::com
