#include "com/class1.h"

#include <utility>

namespace qualden::com {

namespace {

// The vtable half of a dual interface; a plain interface is its own.
ComPtr<ITypeInfo> VtableHalf(ITypeInfo* info) {
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> half;
    if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &reference)) &&
        SUCCEEDED(info->GetRefTypeInfo(reference, half.Put())))
        return half;
    info->AddRef();
    return ComPtr<ITypeInfo>::Adopt(info);
}

}  // namespace

HRESULT Class1::Create(ServerState& state, ITypeInfo* typeInfo, REFIID riid, void** ppv) noexcept {
    *ppv = nullptr;
    if (typeInfo == nullptr) return E_UNEXPECTED;
    typeInfo->AddRef();
    auto dispatchInfo = ComPtr<ITypeInfo>::Adopt(typeInfo);
    auto vtableInfo = VtableHalf(typeInfo);
    return Make(state, riid, ppv, std::move(dispatchInfo), std::move(vtableInfo));
}

Class1::Class1(ServerState& state, ComPtr<ITypeInfo> dispatchInfo, ComPtr<ITypeInfo> vtableInfo) noexcept
    : ServerObject(state), dispatchInfo_(std::move(dispatchInfo)), vtableInfo_(std::move(vtableInfo)) {}

HRESULT Class1::GetTypeInfoCount(UINT* count) noexcept {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT Class1::GetTypeInfo(UINT index, LCID, ITypeInfo** info) noexcept {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    dispatchInfo_.CopyTo(info);
    return S_OK;
}

HRESULT Class1::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept {
    if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
    return DispGetIDsOfNames(vtableInfo_.Get(), names, count, ids);
}

HRESULT Class1::Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argumentError) noexcept {
    if (riid != GUID{}) return DISP_E_UNKNOWNINTERFACE;
    return DispInvoke(static_cast<_Class1*>(this), vtableInfo_.Get(), member, flags, params, result,
                      exception, argumentError);
}

}  // namespace qualden::com
