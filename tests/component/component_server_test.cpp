// The in-process server as COM would use it, but driven directly through the
// library's exports and without any registration: the class factory, the
// Class1 object and its dispatch interface, when the library may unload, and
// how often it loads its type library.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unknwn.h>

#include "bound_library.h"
#include "component_support.h"
#include "gtest_support.h"
#include "patched_import.h"

using namespace qualden_test;

namespace {

// A non-null marker loaded into out pointers before a call. A failing call that does not clear its
// out pointer leaves the marker behind, and the null check then catches it. The marker is not the
// address of an object, so every Release below is guarded against it.
void* const kUntouched = reinterpret_cast<void*>(0x1234);

// Goes through the factory as a COM client would. The factory reference ends with this function,
// so afterwards the server is kept alive by the object alone, which the unload test relies on.
// False means either step failed, and callers also test the pointer before using it.
bool MakeObject(qualden::com_ptr<IDispatch>& object) {
    qualden::com_ptr<IClassFactory> factory;
    if (FAILED(GetClassObject()(Guid(kClsid), IID_IClassFactory, factory.put_void()))) return false;
    return SUCCEEDED(factory->CreateInstance(nullptr, IID_IDispatch, object.put_void()));
}

// The library's calls of LoadTypeLibEx, which it binds by name.
int typeLibraryLoads = 0;

HRESULT WINAPI CountingLoadTypeLibEx(LPCOLESTR file, REGKIND kind, ITypeLib** library) {
    ++typeLibraryLoads;
    return LoadTypeLibEx(file, kind, library);
}

FARPROC WINAPI CountingGetProcAddress(HMODULE module, LPCSTR name) {
    const bool byName = (reinterpret_cast<std::uintptr_t>(name) >> 16) != 0;
    if (byName && std::strcmp(name, "LoadTypeLibEx") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(CountingLoadTypeLibEx));
    return GetProcAddress(module, name);
}

}  // namespace

TEST(ComponentServer, ClassObjectIsServedOnlyForClass1AndFactoryInterfaces) {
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
        qualden_test::Context context("row ", i);
        void* got = kUntouched;
        EXPECT_EQ(GetClassObject()(Guid(rows[i].clsid), *rows[i].iid, &got), rows[i].wanted);
        EXPECT_EQ(got != nullptr, rows[i].wanted == S_OK);
        if (got && got != kUntouched) static_cast<IUnknown*>(got)->Release();
    }
    EXPECT_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ComponentServer, FactoryRefusesAggregationAndUnknownInterfaces) {
    qualden::com_ptr<IClassFactory> factory;
    EXPECT_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, factory.put_void()), S_OK);
    if (!factory) return;
    qualden::com_ptr<IUnknown> outer;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, outer.put_void()), S_OK);
    const struct {
        IUnknown* outer;
        const IID* iid;
        HRESULT wanted;
    } rows[] = {
        {outer.get(), &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {nullptr, &IID_IClassFactory, E_NOINTERFACE},
        {nullptr, &IID_IPersist, E_NOINTERFACE},
        {nullptr, &IID_IUnknown, S_OK},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        qualden_test::Context context("row ", i);
        void* got = kUntouched;
        EXPECT_EQ(factory->CreateInstance(rows[i].outer, *rows[i].iid, &got), rows[i].wanted);
        EXPECT_EQ(got != nullptr, rows[i].wanted == S_OK);
        if (got && got != kUntouched) static_cast<IUnknown*>(got)->Release();
    }
}

TEST(ComponentServer, ObjectAnswersItsInterfacesWithOneIdentity) {
    qualden::com_ptr<IDispatch> object;
    EXPECT_TRUE(MakeObject(object));
    if (!object) return;
    qualden::com_ptr<IUnknown> identity;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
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
        qualden_test::Context context(row.name);
        void* got = kUntouched;
        EXPECT_EQ(object->QueryInterface(row.iid ? *row.iid : class1, &got), row.wanted);
        EXPECT_EQ(got != nullptr, row.wanted == S_OK);
        if (got && got != kUntouched) {
            qualden::com_ptr<IUnknown> other;
            static_cast<IUnknown*>(got)->QueryInterface(IID_IUnknown, other.put_void());
            EXPECT_EQ(other.get(), identity.get());
            static_cast<IUnknown*>(got)->Release();
        }
    }
}

TEST(ComponentServer, DispatchIsServedFromTheTypeInfo) {
    qualden::com_ptr<IDispatch> object;
    EXPECT_TRUE(MakeObject(object));
    if (!object) return;

    UINT count = 0;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, UINT{1});
    qualden::com_ptr<ITypeInfo> info;
    EXPECT_EQ(object->GetTypeInfo(0, 0, info.put()), S_OK);
    EXPECT_EQ(NameOf(info.get()), std::wstring(L"_Class1"));
    EXPECT_EQ(GuidOf(info.get()), std::wstring(kIid));
    qualden::com_ptr<ITypeInfo> none;
    EXPECT_EQ(object->GetTypeInfo(1, 0, none.put()), DISP_E_BADINDEX);
    EXPECT_TRUE(!none);

    // No members: every name is unknown and every call misses.
    wchar_t name[] = L"Anything";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID{DISPID_UNKNOWN});
    EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);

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
        qualden_test::Context context("invoke row ", i);
        DISPPARAMS params{};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(object->Invoke(rows[i].member, *rows[i].riid, 0, rows[i].flags, &params, &result, nullptr, nullptr),
                  rows[i].wanted);
        VariantClear(&result);
    }
}

// Callers that pass null or zero where oleaut32 would read through it get a
// code back, not a crash; the optional pointers of Invoke stay optional.
TEST(ComponentServer, DispatchChecksNullAndZeroArguments) {
    qualden::com_ptr<IDispatch> object;
    EXPECT_TRUE(MakeObject(object));
    if (!object) return;
    static wchar_t name[] = L"Anything";
    static LPOLESTR names[] = {name};
    static LPOLESTR nullName[] = {nullptr};
    static DISPID id = 0;
    static ITypeInfo* info = nullptr;
    static VARIANT argument = {};
    static DISPPARAMS empty = {};
    static DISPPARAMS argumentsMissing = {nullptr, nullptr, 1, 0};
    static DISPPARAMS namesMissing = {&argument, nullptr, 1, 1};
    const struct {
        const char* call;
        HRESULT (*act)(IDispatch*);
        HRESULT wanted;
    } rows[] = {
        {"GetTypeInfoCount(null)", [](IDispatch* d) { return d->GetTypeInfoCount(nullptr); }, E_POINTER},
        {"GetTypeInfo(0, null)", [](IDispatch* d) { return d->GetTypeInfo(0, 0, nullptr); }, E_POINTER},
        {"GetTypeInfo(1, out)", [](IDispatch* d) { return d->GetTypeInfo(1, 0, &info); }, DISP_E_BADINDEX},
        {"GetIDsOfNames(null names, 0, out)",
         [](IDispatch* d) { return d->GetIDsOfNames(IID_NULL, nullptr, 0, 0, &id); }, S_OK},
        {"GetIDsOfNames(null names, 0, null)",
         [](IDispatch* d) { return d->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr); }, S_OK},
        {"GetIDsOfNames(names, 1, null)", [](IDispatch* d) { return d->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr); },
         E_POINTER},
        {"GetIDsOfNames(null names, 1, out)",
         [](IDispatch* d) { return d->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id); }, E_INVALIDARG},
        {"GetIDsOfNames({null}, 1, out)", [](IDispatch* d) { return d->GetIDsOfNames(IID_NULL, nullName, 1, 0, &id); },
         E_INVALIDARG},
        {"Invoke(null params)",
         [](IDispatch* d) { return d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr); },
         E_INVALIDARG},
        {"Invoke(1 argument, null array)",
         [](IDispatch* d) {
             return d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &argumentsMissing, nullptr, nullptr, nullptr);
         },
         E_INVALIDARG},
        {"Invoke(1 named argument, null names)",
         [](IDispatch* d) {
             return d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &namesMissing, nullptr, nullptr, nullptr);
         },
         E_INVALIDARG},
        {"Invoke(no arguments, null result, exception and argument error)",
         [](IDispatch* d) { return d->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &empty, nullptr, nullptr, nullptr); },
         DISP_E_MEMBERNOTFOUND},
        {"Invoke(property get, null optional pointers)",
         [](IDispatch* d) {
             return d->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &empty, nullptr, nullptr, nullptr);
         },
         DISP_E_MEMBERNOTFOUND},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.call);
        EXPECT_EQ(row.act(object.get()), row.wanted);
        if (info != nullptr) info->Release();
        info = nullptr;
    }
}

// A caller's argument count is checked against the type information before
// oleaut32 walks it: the arguments sit at the end of a page whose next page
// cannot be read, so that a read past the count given faults.
TEST(ComponentServer, InvokeRefusesMembersAndArgumentCountsTheTypeInfoLacks) {
    qualden::com_ptr<IDispatch> object;
    EXPECT_TRUE(MakeObject(object));
    if (!object) return;
    qualden::com_ptr<ITypeInfo> info;
    EXPECT_EQ(object->GetTypeInfo(0, 0, info.put()), S_OK);
    if (!info) return;

    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    auto* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    EXPECT_TRUE(pages != nullptr && VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old));
    if (pages == nullptr) return;
    auto* last = reinterpret_cast<VARIANT*>(pages + system.dwPageSize) - 1;
    VariantInit(last);

    constexpr UINT kMostArguments = 0x7FFFFFFF;
    struct Row {
        DISPID member;
        UINT arguments;
        HRESULT wanted;
    };
    // A member the type information does not list, with any count.
    std::vector<Row> rows = {{1, kMostArguments, DISP_E_MEMBERNOTFOUND}, {DISPID_VALUE, 1, DISP_E_MEMBERNOTFOUND}};
    // Every function it lists (those _Class1 inherits from IDispatch): one
    // argument more than it takes, and the most a caller can ask for.
    TYPEATTR* type = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&type), S_OK);
    const UINT functions = type ? type->cFuncs : 0;
    if (type) info->ReleaseTypeAttr(type);
    EXPECT_TRUE(functions > 0);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* function = nullptr;
        EXPECT_EQ(info->GetFuncDesc(i, &function), S_OK);
        if (!function) continue;
        rows.push_back({function->memid, static_cast<UINT>(function->cParams) + 1, DISP_E_BADPARAMCOUNT});
        rows.push_back({function->memid, kMostArguments, DISP_E_BADPARAMCOUNT});
        info->ReleaseFuncDesc(function);
    }
    for (const auto& row : rows) {
        qualden_test::Context context("member ", row.member, ", ", row.arguments, " arguments");
        DISPPARAMS params{last, nullptr, row.arguments, 0};
        UINT argumentError = 0;
        EXPECT_EQ(object->Invoke(row.member, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argumentError),
                  row.wanted);
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST(ComponentServer, CanUnloadNowOnlyWhenNoObjectOrLockIsAlive) {
    EXPECT_EQ(CanUnloadNow(), S_OK);
    qualden::com_ptr<IClassFactory> factory;
    EXPECT_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, factory.put_void()), S_OK);
    if (!factory) return;
    EXPECT_EQ(CanUnloadNow(), S_FALSE);  // a factory is held

    qualden::com_ptr<IUnknown> first;
    qualden::com_ptr<IUnknown> second;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, first.put_void()), S_OK);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, second.put_void()), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.reset();

    const struct {
        const char* step;
        void (*act)(qualden::com_ptr<IUnknown>&, qualden::com_ptr<IUnknown>&);
        HRESULT wanted;
    } rows[] = {
        {"two objects and a lock", [](qualden::com_ptr<IUnknown>&, qualden::com_ptr<IUnknown>&) {}, S_FALSE},
        {"first released", [](qualden::com_ptr<IUnknown>& a, qualden::com_ptr<IUnknown>&) { a.reset(); }, S_FALSE},
        {"second released", [](qualden::com_ptr<IUnknown>&, qualden::com_ptr<IUnknown>& b) { b.reset(); }, S_FALSE},
        {"lock released",
         [](qualden::com_ptr<IUnknown>&, qualden::com_ptr<IUnknown>&) {
             qualden::com_ptr<IClassFactory> again;
             GetClassObject()(Guid(kClsid), IID_IClassFactory, again.put_void());
             if (again) again->LockServer(FALSE);
         },
         S_OK},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.step);
        row.act(first, second);
        EXPECT_EQ(CanUnloadNow(), row.wanted);
    }

    // An unlock without a lock does not leave the count below zero.
    qualden::com_ptr<IClassFactory> again;
    EXPECT_EQ(GetClassObject()(Guid(kClsid), IID_IClassFactory, again.put_void()), S_OK);
    if (again) {
        EXPECT_EQ(again->LockServer(FALSE), S_OK);
    }
    again.reset();
    EXPECT_EQ(CanUnloadNow(), S_OK);
    {
        qualden::com_ptr<IDispatch> object;
        EXPECT_TRUE(MakeObject(object));
        EXPECT_EQ(CanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// In a process of its own, whose library has bound nothing yet: makes objects
// side by side and one after another, and counts how often the library
// loaded its type library (Wine's oleaut32 hands back the library it has
// cached, so that only counting shows a load too many).
TEST(ComponentServerInAChild, LoadsItsTypeLibraryOnce) {
    const PatchedImport patched(LibraryModule(), "GetProcAddress", reinterpret_cast<void*>(CountingGetProcAddress));
    ASSERT_TRUE(patched.found());
    {
        std::vector<qualden::com_ptr<IDispatch>> sideBySide(4);
        for (auto& object : sideBySide) ASSERT_TRUE(MakeObject(object));
    }
    for (int i = 0; i < 4; ++i) {
        qualden::com_ptr<IDispatch> object;
        ASSERT_TRUE(MakeObject(object));
    }
    EXPECT_EQ(typeLibraryLoads, 1);
}

TEST(ComponentServer, TheTypeLibraryIsLoadedOncePerProcess) {
    EXPECT_TRUE(ReachedItsEnd(RunChildCase("ComponentServerInAChild.LoadsItsTypeLibraryOnce")));
}

int main(int argc, char** argv) {
    Apartment apartment;
    return qualden_test::RunTests(argc, argv);
}
