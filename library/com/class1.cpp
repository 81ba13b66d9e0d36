/*
 * Answers late-bound calls from type information that the objects share and do not own. A client
 * turns names into DISPIDs with GetIDsOfNames and passes those to Invoke; both hand the work to
 * oleaut32 through entries that sys::Bind must have bound earlier, as GetClassObject does.
 */
#include "com/class1.h"

#include "com/hresult.h"
#include "com/system_calls.h"

namespace qualden::com {

// The checks below come first because oleaut32 does not make them: it reads
// through whatever it is given.

HRESULT Class1::Create(ServerState& state, const DispatchTypes& types, REFIID riid, void** ppv) noexcept {
    *ppv = nullptr;
    // The other methods use both pointers unchecked, so no object is made without them.
    if (types.dispatch == nullptr || types.vtable == nullptr) return E_UNEXPECTED;
    return Make(state, riid, ppv, types);
}

HRESULT Class1::GetTypeInfoCount(UINT* count) noexcept {
    if (count == nullptr) return HresultFor(ErrorKind::InvalidPointer);
    *count = 1;
    return S_OK;
}

HRESULT Class1::GetTypeInfo(UINT index, LCID, ITypeInfo** info) noexcept {
    if (info == nullptr) return HresultFor(ErrorKind::InvalidPointer);
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    // The caller releases what it receives; without this, that release would use up the shared
    // reference.
    types_.dispatch->AddRef();
    *info = types_.dispatch;
    return S_OK;
}

HRESULT Class1::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept {
    if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
    if (count == 0) return S_OK;  // nothing asked, nothing to write
    if (ids == nullptr) return HresultFor(ErrorKind::InvalidPointer);
    if (names == nullptr) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i)
        if (names[i] == nullptr) return E_INVALIDARG;
    return sys::dispGetIDsOfNames.Get()(types_.vtable, names, count, ids);
}

// The result, exception and argument-error pointers are optional: script hosts pass null.
HRESULT Class1::Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argumentError) noexcept {
    if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
    if (params == nullptr) return E_INVALIDARG;
    // Named arguments count among cArgs: a property put with one value has 1 and 1, while 1 and 2
    // is refused.
    if ((params->cArgs != 0 && params->rgvarg == nullptr) ||
        (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr) || params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;
    // DispInvoke takes an untyped instance, so the cast selects the interface pointer that the
    // vtable description applies to.
    return sys::dispInvoke.Get()(static_cast<_Class1*>(this), types_.vtable, member, flags, params, result, exception,
                                 argumentError);
}

}  // namespace qualden::com
