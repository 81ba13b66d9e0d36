#pragma once
// Class1: the library's one creatable class. It has no members of its own;
// late-bound clients reach it through IDispatch, answered from the type
// information the server state holds for all objects.

#include "qualden_idl.h"

#include "com/server_object.h"

namespace qualden::com {

class Class1 final : public ServerObject<Class1, _Class1> {
public:
    static HRESULT Create(ServerState& state, const DispatchTypes& types, REFIID riid, void** ppv) noexcept;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) noexcept override;

private:
    friend ServerObject;
    Class1(ServerState& state, const DispatchTypes& types) noexcept : ServerObject(state), types_(types) {}
    static bool Implements(REFIID riid) noexcept {
        return riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == IID__Class1;
    }

    const DispatchTypes& types_;
};

}  // namespace qualden::com
