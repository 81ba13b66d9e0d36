#pragma once
// The component runtime behind the library's load entry and its four server
// exports. The entries pass in the library's self-description and its state.

#include <windows.h>

namespace qualden::com {

struct ServerDescription;
class ServerState;

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void* reserved) noexcept;

HRESULT CanUnloadNow(const ServerState& state) noexcept;

HRESULT GetClassObject(const ServerDescription& server, ServerState& state, REFCLSID clsid, REFIID riid,
                       void** ppv) noexcept;

HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept;

HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept;

}  // namespace qualden::com
