// The class factory, the Class1 object and the runtime behind the entries.
#include "com/server.h"

#include <memory>
#include <new>

#include "qualden_idl.h"

namespace qualden::com {

namespace {

// A reference count any thread may move, and a place among the live objects,
// so that a held factory or object keeps the library loaded.
template <class Interface>
class ServerObject : public Interface {
public:
    ServerObject(const ServerDescription& server, ServerState& state) noexcept : server_(server), state_(state) {
        ++state_.objects;
    }
    virtual ~ServerObject() { --state_.objects; }
    ServerObject(const ServerObject&) = delete;
    ServerObject& operator=(const ServerObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = riid == __uuidof(IUnknown) || Answers(riid) ? static_cast<Interface*>(this) : nullptr;
        if (*ppv == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() noexcept override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual bool Answers(REFIID riid) const noexcept = 0;  // besides IUnknown

    const ServerDescription& server_;
    ServerState& state_;

private:
    std::atomic<ULONG> references_{1};
};

// Makes a T, which lives on only if it answers to `riid`.
template <class T>
HRESULT Make(const ServerDescription& server, ServerState& state, REFIID riid, void** ppv) noexcept {
    auto* object = new (std::nothrow) T(server, state);
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

// No members of its own: IDispatch is answered from the shared type
// information. The checks come first because oleaut32 reads through whatever
// it is given.
class Class1 final : public ServerObject<_Class1> {
public:
    using ServerObject::ServerObject;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) noexcept override {
        if (info == nullptr) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        *info = state_.dispatch;
        (*info)->AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) noexcept override {
        if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
        if (count == 0) return S_OK;
        if (ids == nullptr) return E_POINTER;
        if (names == nullptr) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i)
            if (names[i] == nullptr) return E_INVALIDARG;
        return sys::dispGetIDsOfNames.Get()(state_.vtable, names, count, ids);
    }

    // The result, exception and argument-error pointers are optional: script hosts pass null.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError) noexcept override {
        if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
        if (params == nullptr || (params->cArgs != 0 && params->rgvarg == nullptr) ||
            (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr) || params->cNamedArgs > params->cArgs)
            return E_INVALIDARG;
        const HRESULT checked = CheckArguments(member, params->cArgs);
        if (FAILED(checked)) return checked;
        return sys::dispInvoke.Get()(static_cast<_Class1*>(this), state_.vtable, member, flags, params, result,
                                     exception, argumentError);
    }

private:
    bool Answers(REFIID riid) const noexcept override {
        return riid == __uuidof(IDispatch) || riid == server_.defaultInterface;
    }

    // S_OK when a function `member` takes `count` arguments, else the error
    // Invoke returns. oleaut32 walks any count it is given, seconds for the
    // largest, before it finds no such member.
    HRESULT CheckArguments(DISPID member, UINT count) const noexcept {
        TYPEATTR* type = nullptr;
        const HRESULT hr = state_.dispatch->GetTypeAttr(&type);
        if (FAILED(hr)) return hr;
        const WORD functions = type->cFuncs;
        state_.dispatch->ReleaseTypeAttr(type);
        HRESULT verdict = DISP_E_MEMBERNOTFOUND;
        for (UINT i = 0; i < functions && verdict != S_OK; ++i) {
            FUNCDESC* function = nullptr;
            if (FAILED(state_.dispatch->GetFuncDesc(i, &function))) continue;
            // A property's getter and setter share the identifier; -1 marks a variable list.
            if (function->memid == member)
                verdict = function->cParamsOpt == -1 || count <= static_cast<UINT>(function->cParams)
                              ? S_OK
                              : DISP_E_BADPARAMCOUNT;
            state_.dispatch->ReleaseFuncDesc(function);
        }
        return verdict;
    }
};

class ClassFactory final : public ServerObject<IClassFactory> {
public:
    using ServerObject::ServerObject;

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        const HRESULT hr = LoadTypes(server_, state_);
        return FAILED(hr) ? hr : Make<Class1>(server_, state_, riid, ppv);
    }

    // An unlock without a lock is ignored, so that it cannot keep the library loaded.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override {
        if (lock) {
            ++state_.locks;
            return S_OK;
        }
        long held = state_.locks.load();
        while (held > 0 && !state_.locks.compare_exchange_weak(held, held - 1)) {
        }
        return S_OK;
    }

private:
    bool Answers(REFIID riid) const noexcept override { return riid == __uuidof(IClassFactory); }
};

}  // namespace

HRESULT ModulePath(const ServerState& state, wchar_t* path) noexcept {
    const DWORD length = GetModuleFileNameW(state.module, path, kPathChars);
    if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
    // A full buffer means a truncated path: better none than a wrong one.
    return length < kPathChars ? S_OK : HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
}

// Once per process; a failure leaves it to the next call to try again.
HRESULT LoadTypes(const ServerDescription& server, ServerState& state) noexcept {
    BOOL pending = FALSE;
    if (!InitOnceBeginInitialize(&state.typesLoaded, 0, &pending, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
    if (!pending) return S_OK;
    std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[kPathChars]);
    com_ptr<ITypeLib> library;
    com_ptr<ITypeInfo> dispatch;
    HRESULT hr = path ? ModulePath(state, path.get()) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) hr = sys::loadTypeLibEx.Get()(path.get(), REGKIND_NONE, library.put());
    if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(server.defaultInterface, dispatch.put());
    if (FAILED(hr)) {
        InitOnceComplete(&state.typesLoaded, INIT_ONCE_INIT_FAILED, nullptr);
        return hr;
    }
    // The vtable half of a dual interface; a plain interface is its own.
    com_ptr<ITypeInfo> vtable;
    HREFTYPE reference = 0;
    if (FAILED(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference)) ||
        FAILED(dispatch->GetRefTypeInfo(reference, vtable.put())) || !vtable)
        vtable = dispatch;
    state.library = library.release();
    state.dispatch = dispatch.release();
    state.vtable = vtable.release();
    InitOnceComplete(&state.typesLoaded, 0, nullptr);
    return S_OK;
}

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void* reserved) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        state.module = module;
        DisableThreadLibraryCalls(module);
    }
    // A null `reserved` means FreeLibrary, with oleaut32 still loaded. At
    // process exit it may be gone, and the process takes everything anyway.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && state.library != nullptr) {
        state.vtable->Release();
        state.dispatch->Release();
        state.library->Release();
    }
    return TRUE;
}

HRESULT CanUnloadNow(const ServerState& state) noexcept {
    return state.objects.load() == 0 && state.locks.load() == 0 ? S_OK : S_FALSE;
}

HRESULT GetClassObject(const ServerDescription& server, ServerState& state, REFCLSID clsid, REFIID riid,
                       void** ppv) noexcept {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    const HRESULT bound = sys::Bind();
    if (FAILED(bound)) return bound;
    if (clsid != server.clsid) return CLASS_E_CLASSNOTAVAILABLE;
    return Make<ClassFactory>(server, state, riid, ppv);
}

}  // namespace qualden::com
