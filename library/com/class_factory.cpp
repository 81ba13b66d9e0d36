/*
 * Creates objects of the one class its description names, first getting the type information from
 * the server state and then passing it to the description's create function. A failure before that
 * call leaves the caller's pointer null.
 */
#include "com/class_factory.h"

#include "com/hresult.h"

namespace qualden::com {

ClassFactory::ClassFactory(ServerState& state, const ServerDescription& server,
                           const ClassDescription& description) noexcept
    : ServerObject(state), server_(server), description_(description) {}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept {
    if (ppv == nullptr) return HresultFor(ErrorKind::InvalidPointer);
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // Loaded once for the whole module: objects made on many threads share it.
    const DispatchTypes* types = nullptr;
    const HRESULT hr = state_.TypesOf(server_, description_, &types);
    if (FAILED(hr)) return hr;
    return description_.create(state_, *types, riid, ppv);
}

// Callers must pair each TRUE with a later FALSE.
HRESULT ClassFactory::LockServer(BOOL lock) noexcept {
    if (lock)
        state_.Lock();
    else
        state_.Unlock();
    return S_OK;
}

}  // namespace qualden::com
