#pragma once
// The class factory for one class of the server's table.

#include <unknwn.h>

#include "com/server_description.h"
#include "com/server_object.h"

namespace qualden::com {

// Made with Make(state, riid, ppv, server, description).
class ClassFactory final : public ServerObject<ClassFactory, IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

private:
    friend ServerObject;
    ClassFactory(ServerState& state, const ServerDescription& server, const ClassDescription& description) noexcept;
    static bool Implements(REFIID riid) noexcept {
        return riid == __uuidof(IUnknown) || riid == __uuidof(IClassFactory);
    }

    const ServerDescription& server_;
    const ClassDescription& description_;
};

}  // namespace qualden::com
