// The in-process server as COM would use it, but driven directly through the
// library's exports and without any registration: the class factory, the
// Class1 object and its dispatch interface, and when the library may unload.
#include <unknwn.h>

#include "bound_library.h"
#include "component_support.h"
#include "wine_test.h"

using namespace component_test;

namespace {

using GetClassObjectEntry = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNowEntry = HRESULT(WINAPI*)();

GetClassObjectEntry GetClassObject() {
    static const auto entry =
        qualden_test::BindExport<GetClassObjectEntry>(qualden_test::LibraryModule(), "DllGetClassObject");
    return entry;
}

HRESULT CanUnloadNow() {
    static const auto entry =
        qualden_test::BindExport<CanUnloadNowEntry>(qualden_test::LibraryModule(), "DllCanUnloadNow");
    return entry();
}

void* const kUntouched = reinterpret_cast<void*>(0x1234);

bool MakeObject(Com<IDispatch>& object) {
    Com<IClassFactory> factory;
    if (FAILED(GetClassObject()(Guid(kClsid), IID_IClassFactory, factory.PutVoid()))) return false;
    return SUCCEEDED(factory->CreateInstance(nullptr, IID_IDispatch, object.PutVoid()));
}

}  // namespace

TEST_CASE(ClassObjectIsServedOnlyForClass1AndFactoryInterfaces) {
    const struct {
        const wchar_t* clsid;
        const IID* iid;
        HRESULT wanted;
    } rows[] = {
        {kClsid, &IID_IClassFactory, S_OK},
        {kClsid, &IID_IUnknown, S_OK},
        {kClsid, &IID_IDispatch, E_NOINTERFACE},
        {kIid, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {L"{00000000-0000-0000-0000-000000000000}", &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        wine_test::Context context("row ", i);
        void* got = kUntouched;
        CHECK_EQ(GetClassObject()(Guid(rows[i].clsid), *rows[i].iid, &got), rows[i].wanted);
        CHECK_EQ(got != nullptr, rows[i].wanted == S_OK);
        if (got && got != kUntouched) static_cast<IUnknown*>(got)->Release();
    }
    CHECK_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, nullptr), E_POINTER);
}

TEST_CASE(FactoryRefusesAggregationAndUnknownInterfaces) {
    Com<IClassFactory> factory;
    CHECK_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, factory.PutVoid()), S_OK);
    if (!factory) return;
    Com<IUnknown> outer;
    CHECK_EQ(factory->CreateInstance(nullptr, IID_IUnknown, outer.PutVoid()), S_OK);
    const struct {
        IUnknown* outer;
        const IID* iid;
        HRESULT wanted;
    } rows[] = {
        {outer.Get(), &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {nullptr, &IID_IClassFactory, E_NOINTERFACE},
        {nullptr, &IID_IPersist, E_NOINTERFACE},
        {nullptr, &IID_IUnknown, S_OK},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        wine_test::Context context("row ", i);
        void* got = kUntouched;
        CHECK_EQ(factory->CreateInstance(rows[i].outer, *rows[i].iid, &got), rows[i].wanted);
        CHECK_EQ(got != nullptr, rows[i].wanted == S_OK);
        if (got && got != kUntouched) static_cast<IUnknown*>(got)->Release();
    }
}

TEST_CASE(ObjectAnswersItsInterfacesWithOneIdentity) {
    Com<IDispatch> object;
    CHECK(MakeObject(object));
    if (!object) return;
    Com<IUnknown> identity;
    CHECK_EQ(object->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
    const struct {
        const char* name;
        const IID* iid;
        HRESULT wanted;
    } rows[] = {
        {"IUnknown", &IID_IUnknown, S_OK},
        {"IDispatch", &IID_IDispatch, S_OK},
        {"_Class1", nullptr, S_OK},
        {"IClassFactory", &IID_IClassFactory, E_NOINTERFACE},
        {"IPersist", &IID_IPersist, E_NOINTERFACE},
    };
    const IID class1 = Guid(kIid);
    for (const auto& row : rows) {
        wine_test::Context context(row.name);
        void* got = kUntouched;
        CHECK_EQ(object->QueryInterface(row.iid ? *row.iid : class1, &got), row.wanted);
        CHECK_EQ(got != nullptr, row.wanted == S_OK);
        if (got && got != kUntouched) {
            Com<IUnknown> other;
            static_cast<IUnknown*>(got)->QueryInterface(IID_IUnknown, other.PutVoid());
            CHECK_EQ(other.Get(), identity.Get());
            static_cast<IUnknown*>(got)->Release();
        }
    }
}

TEST_CASE(DispatchIsServedFromTheTypeInfo) {
    Com<IDispatch> object;
    CHECK(MakeObject(object));
    if (!object) return;

    UINT count = 0;
    CHECK_EQ(object->GetTypeInfoCount(&count), S_OK);
    CHECK_EQ(count, UINT{1});
    Com<ITypeInfo> info;
    CHECK_EQ(object->GetTypeInfo(0, 0, info.Put()), S_OK);
    CHECK_EQ(NameOf(info.Get()), std::wstring(L"_Class1"));
    CHECK_EQ(GuidOf(info.Get()), std::wstring(kIid));
    Com<ITypeInfo> none;
    CHECK_EQ(object->GetTypeInfo(1, 0, none.Put()), DISP_E_BADINDEX);
    CHECK(!none);

    // No members: every name is unknown and every call misses.
    wchar_t name[] = L"Anything";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    CHECK_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    CHECK_EQ(id, DISPID{DISPID_UNKNOWN});
    CHECK_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);

    const struct {
        DISPID member;
        const IID* riid;
        WORD flags;
        HRESULT wanted;
    } rows[] = {
        {1, &IID_NULL, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND},
        {DISPID_VALUE, &IID_NULL, DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND},
        {1, &IID_IDispatch, DISPATCH_METHOD, DISP_E_UNKNOWNINTERFACE},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        wine_test::Context context("invoke row ", i);
        DISPPARAMS params{};
        VARIANT result;
        VariantInit(&result);
        CHECK_EQ(object->Invoke(rows[i].member, *rows[i].riid, 0, rows[i].flags, &params, &result, nullptr, nullptr),
                 rows[i].wanted);
        VariantClear(&result);
    }
}

TEST_CASE(CanUnloadNowOnlyWhenNoObjectOrLockIsAlive) {
    CHECK_EQ(CanUnloadNow(), S_OK);
    Com<IClassFactory> factory;
    CHECK_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, factory.PutVoid()), S_OK);
    if (!factory) return;
    CHECK_EQ(CanUnloadNow(), S_FALSE);  // a factory is held

    Com<IUnknown> first;
    Com<IUnknown> second;
    CHECK_EQ(factory->CreateInstance(nullptr, IID_IUnknown, first.PutVoid()), S_OK);
    CHECK_EQ(factory->CreateInstance(nullptr, IID_IUnknown, second.PutVoid()), S_OK);
    CHECK_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();

    const struct {
        const char* step;
        void (*act)(Com<IUnknown>&, Com<IUnknown>&);
        HRESULT wanted;
    } rows[] = {
        {"two objects and a lock", [](Com<IUnknown>&, Com<IUnknown>&) {}, S_FALSE},
        {"first released", [](Com<IUnknown>& a, Com<IUnknown>&) { a.Reset(); }, S_FALSE},
        {"second released", [](Com<IUnknown>&, Com<IUnknown>& b) { b.Reset(); }, S_FALSE},
        {"lock released",
         [](Com<IUnknown>&, Com<IUnknown>&) {
             Com<IClassFactory> again;
             GetClassObject()(Guid(kClsid), IID_IClassFactory, again.PutVoid());
             if (again) again->LockServer(FALSE);
         },
         S_OK},
    };
    for (const auto& row : rows) {
        wine_test::Context context(row.step);
        row.act(first, second);
        CHECK_EQ(CanUnloadNow(), row.wanted);
    }

    // An unlock without a lock does not leave the count below zero.
    Com<IClassFactory> again;
    CHECK_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, again.PutVoid()), S_OK);
    if (again) CHECK_EQ(again->LockServer(FALSE), S_OK);
    again.Reset();
    CHECK_EQ(CanUnloadNow(), S_OK);
    {
        Com<IDispatch> object;
        CHECK(MakeObject(object));
        CHECK_EQ(CanUnloadNow(), S_FALSE);
    }
    CHECK_EQ(CanUnloadNow(), S_OK);
}

int main() {
    Apartment apartment;
    return ::wine_test::RunAll();
}
