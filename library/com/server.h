#pragma once
// The component server's runtime, which the library's entries forward to with
// its self-description and state. COM code never throws: it allocates with
// new (std::nothrow) or in fixed buffers and returns HRESULTs.

#include <atomic>

#include <windows.h>
#include <oleauto.h>

#include "owners.h"
#include "system_function.h"

namespace qualden::com {

// The one class the server publishes and the type library describing it.
struct ServerDescription {
    const GUID& libid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    const CLSID& clsid;
    const wchar_t* progId;
    const wchar_t* threadingModel;
    const IID& defaultInterface;  // its type information answers IDispatch
};

// Trivially destructible, so that loading the library registers nothing to
// run at exit: the type information is released in DLL_PROCESS_DETACH.
struct ServerState {
    HMODULE module = nullptr;
    std::atomic<long> objects{0};
    std::atomic<long> locks{0};
    INIT_ONCE typesLoaded = INIT_ONCE_STATIC_INIT;
    ITypeLib* library = nullptr;
    ITypeInfo* dispatch = nullptr;  // the default interface, as GetTypeInfo hands it out
    ITypeInfo* vtable = nullptr;    // its vtable half, which DispInvoke needs
};

inline constexpr DWORD kPathChars = 32768;  // the longest path, with its terminator

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void* reserved) noexcept;
HRESULT CanUnloadNow(const ServerState& state) noexcept;
HRESULT GetClassObject(const ServerDescription& server, ServerState& state, REFCLSID clsid, REFIID riid,
                       void** ppv) noexcept;
// All or nothing: a failure takes back what was written.
HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept;
// Only if the registration found names this file; S_OK when it names another.
HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept;

// The library file's full path into `path`, kPathChars long.
HRESULT ModulePath(const ServerState& state, wchar_t* path) noexcept;
HRESULT LoadTypes(const ServerDescription& server, ServerState& state) noexcept;

// oleaut32 and advapi32, bound by name at the first component entry so that
// loading the library maps neither. Each entry calls Bind() first.
namespace sys {
inline SystemFunction<decltype(LoadTypeLibEx)> loadTypeLibEx{oleaut32, "LoadTypeLibEx"};
inline SystemFunction<decltype(RegisterTypeLib)> registerTypeLib{oleaut32, "RegisterTypeLib"};
inline SystemFunction<decltype(DispGetIDsOfNames)> dispGetIDsOfNames{oleaut32, "DispGetIDsOfNames"};
inline SystemFunction<decltype(DispInvoke)> dispInvoke{oleaut32, "DispInvoke"};
inline SystemFunction<decltype(RegOpenKeyExW)> regOpenKeyEx{advapi32, "RegOpenKeyExW"};
inline SystemFunction<decltype(RegCreateKeyExW)> regCreateKeyEx{advapi32, "RegCreateKeyExW"};
inline SystemFunction<decltype(RegCloseKey)> regCloseKey{advapi32, "RegCloseKey"};
inline SystemFunction<decltype(RegQueryValueExW)> regQueryValueEx{advapi32, "RegQueryValueExW"};
inline SystemFunction<decltype(RegGetValueW)> regGetValue{advapi32, "RegGetValueW"};
inline SystemFunction<decltype(RegSetKeyValueW)> regSetKeyValue{advapi32, "RegSetKeyValueW"};
inline SystemFunction<decltype(RegDeleteKeyValueW)> regDeleteKeyValue{advapi32, "RegDeleteKeyValueW"};
inline SystemFunction<decltype(RegDeleteTreeW)> regDeleteTree{advapi32, "RegDeleteTreeW"};
inline SystemFunction<decltype(RegQueryInfoKeyW)> regQueryInfoKey{advapi32, "RegQueryInfoKeyW"};
inline SystemFunction<decltype(RegEnumKeyExW)> regEnumKeyEx{advapi32, "RegEnumKeyExW"};

inline HRESULT Bind() noexcept {
    if (loadTypeLibEx.Get() && registerTypeLib.Get() && dispGetIDsOfNames.Get() && dispInvoke.Get() &&
        regOpenKeyEx.Get() && regCreateKeyEx.Get() && regCloseKey.Get() && regQueryValueEx.Get() && regGetValue.Get() &&
        regSetKeyValue.Get() && regDeleteKeyValue.Get() && regDeleteTree.Get() && regQueryInfoKey.Get() &&
        regEnumKeyEx.Get())
        return S_OK;
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

inline void CloseKey(HKEY key) noexcept { regCloseKey.Get()(key); }
}  // namespace sys

using unique_key = unique_any<HKEY, sys::CloseKey>;

}  // namespace qualden::com
