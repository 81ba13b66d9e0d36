#pragma once
// What every object the server hands out shares: a reference count that any
// thread may move, QueryInterface over its one interface chain, and a place in
// the server's count of live objects, so that a held factory or object keeps
// the library loaded.

#include <atomic>
#include <new>
#include <utility>

#include <unknwn.h>

#include "com/server_state.h"

namespace qualden::com {

// `Derived` implements `Interface` and says in `static bool Implements(REFIID)`
// which identifiers of that chain it answers to; it befriends this base, which
// constructs and deletes it.
template <class Derived, class Interface>
class ServerObject : public Interface {
public:
    // Makes a Derived(state, args...) and queries it for `riid`; it lives on
    // only when the query succeeds.
    template <class... Args>
    static HRESULT Make(ServerState& state, REFIID riid, void** ppv, Args&&... args) noexcept {
        *ppv = nullptr;
        auto* object = new (std::nothrow) Derived(state, std::forward<Args>(args)...);
        if (object == nullptr) return E_OUTOFMEMORY;
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (!Derived::Implements(riid)) return E_NOINTERFACE;
        *ppv = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }

    ULONG STDMETHODCALLTYPE Release() noexcept override {
        const ULONG left = --references_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

protected:
    explicit ServerObject(ServerState& state) noexcept : state_(state) { state_.ObjectCreated(); }
    ~ServerObject() { state_.ObjectDestroyed(); }

    ServerState& state_;

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace qualden::com
