#pragma once
// The type library embedded in the library file, loaded from the file itself
// so that it is the same whether or not the component is registered.

#include <oaidl.h>

#include "com/com_ptr.h"

namespace qualden::com {

class ServerState;

HRESULT LoadOwnTypeLibrary(const ServerState& state, ComPtr<ITypeLib>& library) noexcept;

HRESULT LoadOwnTypeInfo(const ServerState& state, REFGUID guid, ComPtr<ITypeInfo>& info) noexcept;

}  // namespace qualden::com
