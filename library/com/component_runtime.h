#pragma once
// The component runtime behind the library's load entry and its four server
// exports. The entries pass in the library's self-description and its state.
// Every entry that calls the system binds what it needs first and returns the
// failure of that binding as its result.

#include <windows.h>

namespace qualden::com {

struct ServerDescription;
class ServerState;

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void* reserved) noexcept;

HRESULT CanUnloadNow(const ServerState& state) noexcept;

HRESULT GetClassObject(const ServerDescription& server, ServerState& state, REFCLSID clsid, REFIID riid,
                       void** ppv) noexcept;

// In registration.cpp. Registering writes everything or, on failure, nothing:
// what it wrote is taken back and the failing status returned.
HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept;

// Removes what RegisterServer writes, and only if the registration found is
// this file's; S_OK when there is none or it names another copy.
HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept;

}  // namespace qualden::com
