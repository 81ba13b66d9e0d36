#include "com/class_factory.h"

#include "com/type_library.h"

namespace qualden::com {

ClassFactory::ClassFactory(ServerState& state, const ClassDescription& description) noexcept
    : ServerObject(state), description_(description) {}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ComPtr<ITypeInfo> info;
    const HRESULT hr = LoadOwnTypeInfo(state_, *description_.defaultInterface, info);
    if (FAILED(hr)) return hr;
    return description_.create(state_, info.Get(), riid, ppv);
}

HRESULT ClassFactory::LockServer(BOOL lock) noexcept {
    if (lock) state_.Lock();
    else state_.Unlock();
    return S_OK;
}

}  // namespace qualden::com
