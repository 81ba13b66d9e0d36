/*
 * Loads the type library out of the module's own file once and keeps one pair of type information
 * pointers per class. TypesOf goes through TypeLibrary, which runs LoadTypes under typesLoaded_;
 * concurrent first callers wait for that one load. Results are built in locals and reach library_
 * and types_ only when every step succeeded. The system functions must be bound before the first
 * load, and ReleaseTypes comes last.
 */
#include "com/server_state.h"

#include <memory>
#include <new>

#include "com/hresult.h"
#include "com/server_description.h"
#include "com/system_calls.h"

namespace qualden::com {

namespace {

// Carries the arguments through the callback's single void pointer and brings the HRESULT back,
// which a BOOL return cannot.
struct LoadRequest {
    ServerState* state;
    const ServerDescription* server;
    HRESULT result;
};

// The vtable half of a dual interface; a plain interface is its own.
ITypeInfo* VtableHalf(ITypeInfo* info) noexcept {
    HREFTYPE reference = 0;
    ITypeInfo* half = nullptr;
    if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &reference)) && SUCCEEDED(info->GetRefTypeInfo(reference, &half)) &&
        half != nullptr)
        return half;
    // Either way the caller gets a reference of its own, so a plain interface held as both halves
    // is released twice, correctly.
    info->AddRef();
    return info;
}

}  // namespace

HRESULT ServerState::ModulePath(wchar_t* path) const noexcept {
    const DWORD length = GetModuleFileNameW(module_, path, kPathChars);
    if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
    // A full buffer means a truncated path: better none than a wrong one.
    if (length >= kPathChars) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    return S_OK;
}

BOOL CALLBACK ServerState::LoadTypes(INIT_ONCE*, void* parameter, void**) noexcept {
    auto& request = *static_cast<LoadRequest*>(parameter);
    ServerState& state = *request.state;
    const ServerDescription& server = *request.server;
    // 32768 wide characters are 64 KB, so the buffer goes on the heap rather than the stack.
    std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[kPathChars]);
    HRESULT hr = path ? state.ModulePath(path.get()) : HresultFor(ErrorKind::OutOfMemory);
    // Checked before anything is loaded: a fifth class would be written past the four slots of
    // `types`.
    if (server.classes.size() > kMaxClasses) hr = E_UNEXPECTED;
    ITypeLib* library = nullptr;
    if (SUCCEEDED(hr)) hr = sys::loadTypeLibEx.Get()(path.get(), REGKIND_NONE, &library);
    DispatchTypes types[kMaxClasses];
    for (std::size_t i = 0; SUCCEEDED(hr) && i < server.classes.size(); ++i) {
        ITypeInfo* info = nullptr;
        hr = library->GetTypeInfoOfGuid(*server.classes[i].defaultInterface, &info);
        if (SUCCEEDED(hr)) types[i] = {info, VtableHalf(info)};
    }
    if (FAILED(hr)) {
        // Slots the loop did not reach are still null and are skipped.
        for (auto& held : types) {
            if (held.vtable) held.vtable->Release();
            if (held.dispatch) held.dispatch->Release();
        }
        if (library) library->Release();
        // Not marked done: the next call tries again.
        request.result = hr;
        return FALSE;
    }
    state.library_ = library;
    for (std::size_t i = 0; i < kMaxClasses; ++i) state.types_[i] = types[i];
    return TRUE;
}

HRESULT ServerState::TypeLibrary(const ServerDescription& server, ITypeLib** library) noexcept {
    *library = nullptr;
    // E_UNEXPECTED stands if the one-time call fails without the callback having set a result.
    LoadRequest request{this, &server, E_UNEXPECTED};
    if (!InitOnceExecuteOnce(&typesLoaded_, LoadTypes, &request, nullptr)) return request.result;
    *library = library_;
    return S_OK;
}

HRESULT ServerState::TypesOf(const ServerDescription& server, const ClassDescription& entry,
                             const DispatchTypes** types) noexcept {
    *types = nullptr;
    ITypeLib* library = nullptr;
    const HRESULT hr = TypeLibrary(server, &library);
    if (FAILED(hr)) return hr;
    // The position in the table picks the slot, so `entry` must be the element itself, not a copy:
    // the third class gives index 2 and types_[2].
    const std::size_t index = static_cast<std::size_t>(&entry - server.classes.data());
    if (index >= server.classes.size()) return E_UNEXPECTED;
    *types = &types_[index];
    return S_OK;
}

// Does nothing when no load succeeded. typesLoaded_ stays marked done afterwards, so types cannot
// be loaded again through this state.
void ServerState::ReleaseTypes() noexcept {
    for (auto& held : types_) {
        if (held.vtable) held.vtable->Release();
        if (held.dispatch) held.dispatch->Release();
        held = {};
    }
    if (library_) library_->Release();
    library_ = nullptr;
}

}  // namespace qualden::com
