#include "com/class_factory.h"

#include <new>

#include "com/server_state.h"
#include "com/type_library.h"

namespace qualden::com {

HRESULT ClassFactory::Create(const ClassDescription& description, ServerState& state, REFIID riid,
                             void** ppv) noexcept {
    *ppv = nullptr;
    auto* factory = new (std::nothrow) ClassFactory(description, state);
    if (factory == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

// A factory a client holds keeps the library loaded, as an object does.
ClassFactory::ClassFactory(const ClassDescription& description, ServerState& state) noexcept
    : description_(description), state_(state) {
    state_.ObjectCreated();
}

ClassFactory::~ClassFactory() { state_.ObjectDestroyed(); }

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppv) noexcept {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG ClassFactory::AddRef() noexcept { return ++references_; }

ULONG ClassFactory::Release() noexcept {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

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
