// The class factory, the Class1 object and the runtime behind the entries.
#include "com/server.h"

#include <memory>
#include <new>

#include "qualden_idl.h"

#include "com/system_calls.h"

namespace qualden::com {

namespace {

// What both objects share: a reference count that any thread may move,
// QueryInterface over one interface chain (`Derived::Implements` names the
// identifiers it answers to besides IUnknown), and a place in the count of
// live objects, so that a held factory or object keeps the library loaded.
template <class Derived, class Interface>
class ServerObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid != __uuidof(IUnknown) && !static_cast<Derived*>(this)->Implements(riid)) return E_NOINTERFACE;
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

    ServerObject(const ServerDescription& server, ServerState& state) noexcept : server_(server), state_(state) {
        ++state_.objects;
    }
    ~ServerObject() { --state_.objects; }
    ServerObject(const ServerObject&) = delete;
    ServerObject& operator=(const ServerObject&) = delete;

protected:
    const ServerDescription& server_;
    ServerState& state_;

private:
    std::atomic<ULONG> references_{1};
};

// Makes a T and queries it for `riid`; it lives on only when the query succeeds.
template <class T>
HRESULT Make(const ServerDescription& server, ServerState& state, REFIID riid, void** ppv) noexcept {
    auto* object = new (std::nothrow) T(server, state);
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

// The one creatable class. It has no members of its own: IDispatch is answered
// from the type information the state holds for all objects. The checks come
// first because oleaut32 does not make them: it reads through whatever it is given.
class Class1 final : public ServerObject<Class1, _Class1> {
public:
    using ServerObject::ServerObject;
    bool Implements(REFIID riid) const noexcept {
        return riid == __uuidof(IDispatch) || riid == server_.defaultInterface;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) noexcept override {
        if (info == nullptr) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        state_.dispatch.copy_to(info);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) noexcept override {
        if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
        if (count == 0) return S_OK;  // nothing asked, nothing to write
        if (ids == nullptr) return E_POINTER;
        if (names == nullptr) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i)
            if (names[i] == nullptr) return E_INVALIDARG;
        return sys::dispGetIDsOfNames.Get()(state_.vtable.get(), names, count, ids);
    }

    // The result, exception and argument-error pointers are optional: script hosts pass null.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError) noexcept override {
        if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
        if (params == nullptr) return E_INVALIDARG;
        if ((params->cArgs != 0 && params->rgvarg == nullptr) ||
            (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr) || params->cNamedArgs > params->cArgs)
            return E_INVALIDARG;
        const HRESULT takes = Takes(member, params->cArgs);
        if (FAILED(takes)) return takes;
        return sys::dispInvoke.Get()(static_cast<_Class1*>(this), state_.vtable.get(), member, flags, params, result,
                                     exception, argumentError);
    }

private:
    // Whether the type information has a function `member` that takes
    // `count` arguments. oleaut32 walks any argument count it is given,
    // seconds of work for the largest, before it finds there is no such function.
    HRESULT Takes(DISPID member, UINT count) const noexcept {
        ITypeInfo* info = state_.dispatch.get();
        TYPEATTR* type = nullptr;
        const HRESULT hr = info->GetTypeAttr(&type);
        if (FAILED(hr)) return hr;
        const WORD functions = type->cFuncs;
        info->ReleaseTypeAttr(type);
        bool found = false;
        bool fits = false;
        for (UINT i = 0; i < functions; ++i) {
            FUNCDESC* function = nullptr;
            if (FAILED(info->GetFuncDesc(i, &function))) continue;
            if (function->memid == member) {
                found = true;
                // A property's getter and setter share the identifier; -1 marks a variable list.
                fits = fits || function->cParamsOpt == -1 || count <= static_cast<UINT>(function->cParams);
            }
            info->ReleaseFuncDesc(function);
        }
        if (!found) return DISP_E_MEMBERNOTFOUND;
        return fits ? S_OK : DISP_E_BADPARAMCOUNT;
    }
};

class ClassFactory final : public ServerObject<ClassFactory, IClassFactory> {
public:
    using ServerObject::ServerObject;
    static bool Implements(REFIID riid) noexcept { return riid == __uuidof(IClassFactory); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        const HRESULT hr = LoadTypes(server_, state_);
        if (FAILED(hr)) return hr;
        return Make<Class1>(server_, state_, riid, ppv);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override {
        if (lock) {
            ++state_.locks;
            return S_OK;
        }
        // An unlock without a lock is ignored, so that it cannot keep the library loaded.
        long held = state_.locks.load();
        while (held > 0 && !state_.locks.compare_exchange_weak(held, held - 1)) {
        }
        return S_OK;
    }
};

struct LoadRequest {
    const ServerDescription& server;
    ServerState& state;
    HRESULT result;
};

BOOL CALLBACK LoadTypesOnce(INIT_ONCE*, void* parameter, void**) noexcept {
    auto& request = *static_cast<LoadRequest*>(parameter);
    std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[kPathChars]);
    HRESULT hr = path ? ModulePath(request.state, path.get()) : E_OUTOFMEMORY;
    com_ptr<ITypeLib> library;
    com_ptr<ITypeInfo> dispatch;
    if (SUCCEEDED(hr)) hr = sys::loadTypeLibEx.Get()(path.get(), REGKIND_NONE, library.put());
    if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(request.server.defaultInterface, dispatch.put());
    if (FAILED(hr)) {
        request.result = hr;
        return FALSE;  // not marked done: the next call tries again
    }
    // The vtable half of a dual interface; a plain interface is its own.
    com_ptr<ITypeInfo> vtable;
    HREFTYPE reference = 0;
    if (FAILED(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference)) ||
        FAILED(dispatch->GetRefTypeInfo(reference, vtable.put())) || !vtable)
        vtable = dispatch;
    request.state.library = std::move(library);
    request.state.dispatch = std::move(dispatch);
    request.state.vtable = std::move(vtable);
    return TRUE;
}

}  // namespace

HRESULT ModulePath(const ServerState& state, wchar_t* path) noexcept {
    const DWORD length = GetModuleFileNameW(state.module, path, kPathChars);
    if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
    // A full buffer means a truncated path: better none than a wrong one.
    if (length >= kPathChars) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    return S_OK;
}

HRESULT LoadTypes(const ServerDescription& server, ServerState& state) noexcept {
    LoadRequest request{server, state, E_UNEXPECTED};
    return InitOnceExecuteOnce(&state.typesLoaded, LoadTypesOnce, &request, nullptr) ? S_OK : request.result;
}

BOOL OnLoaderNotification(ServerState& state, HINSTANCE module, DWORD reason, void* reserved) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        state.module = module;
        DisableThreadLibraryCalls(module);
    }
    if (reason == DLL_PROCESS_DETACH) {
        // A null reserved argument means FreeLibrary, with oleaut32 still
        // loaded; at process exit it may be gone, and the process takes
        // everything anyway: the references are dropped unreleased.
        if (reserved == nullptr) {
            state.vtable.reset();
            state.dispatch.reset();
            state.library.reset();
        } else {
            state.vtable.release();
            state.dispatch.release();
            state.library.release();
        }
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
