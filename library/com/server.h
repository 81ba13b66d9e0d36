#pragma once
// The component server's runtime: what the library's load entry and its four
// server exports forward to, with the library's self-description and its
// state handed in ahead of the caller's arguments. COM code never throws: it
// allocates with new (std::nothrow) or in fixed buffers and returns HRESULTs.

#include <atomic>

#include <windows.h>
#include <oaidl.h>

#include "owners.h"

namespace qualden::com {

// What the server publishes: one creatable class and the type library that
// describes it, built into the library as constant data.
struct ServerDescription {
    const GUID& libid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    const CLSID& clsid;
    const wchar_t* progId;
    const wchar_t* threadingModel;
    const IID& defaultInterface;  // its type information answers the object's IDispatch
};

// The library-wide state. Objects are made and released on any thread and in
// any apartment, hence atomics and a one-time load of the type information.
struct ServerState {
    HMODULE module = nullptr;
    std::atomic<long> objects{0};
    std::atomic<long> locks{0};
    INIT_ONCE typesLoaded = INIT_ONCE_STATIC_INIT;
    com_ptr<ITypeLib> library;    // embedded in the library file, loaded from it
    com_ptr<ITypeInfo> dispatch;  // the default interface, as GetTypeInfo hands it out
    com_ptr<ITypeInfo> vtable;    // its vtable half, which DispInvoke needs
};

// The longest path a file can have, in characters with the terminator.
inline constexpr DWORD kPathChars = 32768;

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void* reserved) noexcept;
HRESULT CanUnloadNow(const ServerState& state) noexcept;
HRESULT GetClassObject(const ServerDescription& server, ServerState& state, REFCLSID clsid, REFIID riid,
                       void** ppv) noexcept;

// Registering writes everything or, on failure, nothing: what it wrote is
// taken back and the failing status returned.
HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept;
// Removes what RegisterServer writes, and only if the registration found is
// this file's; S_OK when there is none or it names another file.
HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept;

// The library file's full path as the loader found it, into `path` of kPathChars.
HRESULT ModulePath(const ServerState& state, wchar_t* path) noexcept;
// Loads the type information once per process, at the first call from any thread.
HRESULT LoadTypes(const ServerDescription& server, ServerState& state) noexcept;

}  // namespace qualden::com
