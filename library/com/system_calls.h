#pragma once
// The system functions the component server calls, bound by name when a
// component entry first runs, so that the library's import table names only
// kernel32 and the C runtime. Call Bind() at the top of each entry; after it
// succeeds every function here is bound and callable.

#include <windows.h>
#include <oleauto.h>

#include "owners.h"
#include "system_function.h"

namespace qualden::com {

namespace sys {
inline SystemFunction<decltype(LoadTypeLibEx)> loadTypeLibEx{oleaut32, "LoadTypeLibEx"};
inline SystemFunction<decltype(RegisterTypeLib)> registerTypeLib{oleaut32, "RegisterTypeLib"};
inline SystemFunction<decltype(DispGetIDsOfNames)> dispGetIDsOfNames{oleaut32, "DispGetIDsOfNames"};
inline SystemFunction<decltype(DispInvoke)> dispInvoke{oleaut32, "DispInvoke"};

inline SystemFunction<decltype(RegOpenKeyExW)> regOpenKeyEx{advapi32, "RegOpenKeyExW"};
inline SystemFunction<decltype(RegCreateKeyExW)> regCreateKeyEx{advapi32, "RegCreateKeyExW"};
inline SystemFunction<decltype(RegCloseKey)> regCloseKey{advapi32, "RegCloseKey"};
inline SystemFunction<decltype(RegQueryValueExW)> regQueryValueEx{advapi32, "RegQueryValueExW"};
inline SystemFunction<decltype(RegSetValueExW)> regSetValueEx{advapi32, "RegSetValueExW"};
inline SystemFunction<decltype(RegDeleteValueW)> regDeleteValue{advapi32, "RegDeleteValueW"};
inline SystemFunction<decltype(RegDeleteKeyW)> regDeleteKey{advapi32, "RegDeleteKeyW"};
inline SystemFunction<decltype(RegDeleteTreeW)> regDeleteTree{advapi32, "RegDeleteTreeW"};
inline SystemFunction<decltype(RegQueryInfoKeyW)> regQueryInfoKey{advapi32, "RegQueryInfoKeyW"};
inline SystemFunction<decltype(RegEnumKeyExW)> regEnumKeyEx{advapi32, "RegEnumKeyExW"};

// Binds every function above; on failure the HRESULT of the error that stopped it.
inline HRESULT Bind() noexcept {
    const bool bound = loadTypeLibEx.Get() && registerTypeLib.Get() && dispGetIDsOfNames.Get() && dispInvoke.Get() &&
                       regOpenKeyEx.Get() && regCreateKeyEx.Get() && regCloseKey.Get() && regQueryValueEx.Get() &&
                       regSetValueEx.Get() && regDeleteValue.Get() && regDeleteKey.Get() && regDeleteTree.Get() &&
                       regQueryInfoKey.Get() && regEnumKeyEx.Get();
    if (bound) return S_OK;
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

inline void CloseKey(HKEY key) noexcept { regCloseKey.Get()(key); }
}  // namespace sys

// An open registry key, closed through the bound RegCloseKey.
using unique_key = unique_any<HKEY, sys::CloseKey>;

}  // namespace qualden::com
