#pragma once
// What the component server publishes: its type library and the table of its
// creatable classes. Built into the library as constant data.

#include <span>

#include <oaidl.h>

namespace qualden::com {

class ServerState;
struct DispatchTypes;

struct ClassDescription {
    const CLSID* clsid;
    const wchar_t* progId;
    const wchar_t* threadingModel;
    const IID* defaultInterface;  // its type info serves the object's IDispatch
    // Makes an object whose dispatch calls are answered from `types`, which
    // outlive it.
    HRESULT (*create)(ServerState& state, const DispatchTypes& types, REFIID riid, void** ppv) noexcept;
};

struct ServerDescription {
    const GUID* libid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    std::span<const ClassDescription> classes;
};

// This library's own description.
const ServerDescription& QualdenServer() noexcept;

}  // namespace qualden::com
