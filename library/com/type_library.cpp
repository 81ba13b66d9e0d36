/*
 * Loads the type library from the module's own path and looks up type descriptions in it by GUID,
 * reporting failures as HRESULTs.
 */
#include "com/type_library.h"

#include <new>

#include "com/server_state.h"

namespace qualden::com {

HRESULT LoadOwnTypeLibrary(const ServerState& state, ComPtr<ITypeLib>& library) noexcept {
    try {
        const std::wstring path = state.ModulePath();
        if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
        // REGKIND_NONE loads without registering anything.
        return LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put());
    } catch (const std::bad_alloc&) {
        // Building the path can allocate; an exception escaping this noexcept function would
        // terminate the process.
        return E_OUTOFMEMORY;
    }
}

HRESULT LoadOwnTypeInfo(const ServerState& state, REFGUID guid, ComPtr<ITypeInfo>& info) noexcept {
    ComPtr<ITypeLib> library;
    const HRESULT hr = LoadOwnTypeLibrary(state, library);
    if (FAILED(hr)) return hr;
    return library->GetTypeInfoOfGuid(guid, info.Put());
}

}  // namespace qualden::com
