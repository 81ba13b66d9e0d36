// What the library file itself says about its component, read without any
// registration: the server exports, the embedded type library, the interface
// identifier resource and the version block.
#include <cstring>
#include <string>

#include "component_support.h"
#include "wine_test.h"

using namespace component_test;

namespace {

HMODULE Library() {
    static HMODULE library = LoadLibraryW(LibraryPath().c_str());
    return library;
}

}  // namespace

TEST_CASE(ServerEntriesAreExportedByNameAndOrdinal) {
    CHECK(Library() != nullptr);
    const struct {
        const char* name;
        WORD ordinal;
    } rows[] = {
        {"DllCanUnloadNow", 6},
        {"DllGetClassObject", 7},
        {"DllRegisterServer", 8},
        {"DllUnregisterServer", 9},
    };
    for (const auto& row : rows) {
        wine_test::Context context(row.name);
        const FARPROC byName = GetProcAddress(Library(), row.name);
        const FARPROC byOrdinal = GetProcAddress(Library(), MAKEINTRESOURCEA(row.ordinal));
        CHECK(byName != nullptr);
        CHECK_EQ(reinterpret_cast<void*>(byOrdinal), reinterpret_cast<void*>(byName));
    }
}

TEST_CASE(TypeLibraryInTheFileDescribesLibraryAndClass) {
    Com<ITypeLib> library;
    CHECK_EQ(LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, library.Put()), S_OK);
    if (!library) return;

    TLIBATTR* attributes = nullptr;
    CHECK_EQ(library->GetLibAttr(&attributes), S_OK);
    if (attributes) {
        CHECK_EQ(Text(attributes->guid), std::wstring(kLibId));
        CHECK_EQ(attributes->wMajorVerNum, WORD{1});
        CHECK_EQ(attributes->wMinorVerNum, WORD{0});
        CHECK_EQ(attributes->lcid, LCID{0});
        CHECK_EQ(static_cast<int>(attributes->syskind), static_cast<int>(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32));
        library->ReleaseTLibAttr(attributes);
    }
    Bstr name;
    Bstr help;
    CHECK_EQ(library->GetDocumentation(-1, name.Put(), help.Put(), nullptr, nullptr), S_OK);
    CHECK_EQ(name.Text(), std::wstring(L"Qualden"));
    CHECK_EQ(help.Text(), std::wstring());
    CHECK_EQ(library->GetTypeInfoCount(), UINT{2});

    const WORD dispatchFlags = TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
    const struct {
        UINT index;
        const wchar_t* name;
        const wchar_t* guid;
        TYPEKIND kind;
        WORD flagsSet;
        WORD flagsClear;
    } rows[] = {
        {0, L"_Class1", kIid, TKIND_DISPATCH, dispatchFlags, TYPEFLAG_FCANCREATE},
        {1, L"Class1", kClsid, TKIND_COCLASS, TYPEFLAG_FCANCREATE, TYPEFLAG_FHIDDEN},
    };
    for (const auto& row : rows) {
        wine_test::Context context("type ", row.index);
        Com<ITypeInfo> info;
        CHECK_EQ(library->GetTypeInfo(row.index, info.Put()), S_OK);
        if (!info) continue;
        CHECK_EQ(NameOf(info.Get()), std::wstring(row.name));
        Bstr doc;
        CHECK_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, doc.Put(), nullptr, nullptr), S_OK);
        CHECK_EQ(doc.Text(), std::wstring());  // no description
        TYPEATTR* type = nullptr;
        CHECK_EQ(info->GetTypeAttr(&type), S_OK);
        if (!type) continue;
        CHECK_EQ(Text(type->guid), std::wstring(row.guid));
        CHECK_EQ(static_cast<int>(type->typekind), static_cast<int>(row.kind));
        CHECK_EQ(type->wTypeFlags & row.flagsSet, static_cast<int>(row.flagsSet));
        CHECK_EQ(type->wTypeFlags & row.flagsClear, 0);
        CHECK_EQ(type->cImplTypes, WORD{1});
        info->ReleaseTypeAttr(type);
    }
}

TEST_CASE(DispatchInterfaceHasNoMembersOfItsOwnAndDerivesFromStdOle) {
    Com<ITypeLib> library;
    CHECK_EQ(LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, library.Put()), S_OK);
    if (!library) return;
    Com<ITypeInfo> dispatch;
    CHECK_EQ(library->GetTypeInfoOfGuid(Guid(kIid), dispatch.Put()), S_OK);
    if (!dispatch) return;

    // The vtable half of the dual interface: no functions beyond IDispatch's.
    HREFTYPE vtableRef = 0;
    Com<ITypeInfo> vtable;
    CHECK_EQ(dispatch->GetRefTypeOfImplType(-1, &vtableRef), S_OK);
    CHECK_EQ(dispatch->GetRefTypeInfo(vtableRef, vtable.Put()), S_OK);
    if (!vtable) return;
    TYPEATTR* type = nullptr;
    CHECK_EQ(vtable->GetTypeAttr(&type), S_OK);
    if (type) {
        CHECK_EQ(static_cast<int>(type->typekind), static_cast<int>(TKIND_INTERFACE));
        CHECK_EQ(type->cFuncs, WORD{0});
        CHECK_EQ(type->cVars, WORD{0});
        vtable->ReleaseTypeAttr(type);
    }

    // Its base is IDispatch, taken from the imported stdole2.tlb.
    HREFTYPE baseRef = 0;
    Com<ITypeInfo> base;
    CHECK_EQ(vtable->GetRefTypeOfImplType(0, &baseRef), S_OK);
    CHECK_EQ(vtable->GetRefTypeInfo(baseRef, base.Put()), S_OK);
    CHECK_EQ(NameOf(base.Get()), std::wstring(L"IDispatch"));
    Com<ITypeLib> baseLibrary;
    UINT index = 0;
    if (base) CHECK_EQ(base->GetContainingTypeLib(baseLibrary.Put(), &index), S_OK);
    if (baseLibrary) {
        TLIBATTR* attributes = nullptr;
        CHECK_EQ(baseLibrary->GetLibAttr(&attributes), S_OK);
        if (attributes) {
            CHECK_EQ(Text(attributes->guid), std::wstring(kStdOleLibId));
            baseLibrary->ReleaseTLibAttr(attributes);
        }
    }
}

TEST_CASE(ClassHasDispatchInterfaceAsDefaultAndNoEvents) {
    Com<ITypeLib> library;
    CHECK_EQ(LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, library.Put()), S_OK);
    if (!library) return;
    Com<ITypeInfo> coclass;
    CHECK_EQ(library->GetTypeInfoOfGuid(Guid(kClsid), coclass.Put()), S_OK);
    if (!coclass) return;
    INT flags = 0;
    CHECK_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
    CHECK_EQ(flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE), static_cast<INT>(IMPLTYPEFLAG_FDEFAULT));
    HREFTYPE reference = 0;
    Com<ITypeInfo> interfaceInfo;
    CHECK_EQ(coclass->GetRefTypeOfImplType(0, &reference), S_OK);
    CHECK_EQ(coclass->GetRefTypeInfo(reference, interfaceInfo.Put()), S_OK);
    CHECK_EQ(NameOf(interfaceInfo.Get()), std::wstring(L"_Class1"));
}

TEST_CASE(InterfaceIdentifierResourceHoldsLengthAndIid) {
    HRSRC found = FindResourceW(Library(), MAKEINTRESOURCEW(1), L"_IID_CLASS1");
    CHECK(found != nullptr);
    if (!found) return;
    CHECK_EQ(SizeofResource(Library(), found), DWORD{20});
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(Library(), found)));
    CHECK(bytes != nullptr);
    if (!bytes) return;
    const GUID iid = Guid(kIid);
    unsigned char wanted[20] = {16, 0, 0, 0};
    std::memcpy(wanted + 4, &iid, sizeof iid);
    for (std::size_t i = 0; i < sizeof wanted; ++i) {
        wine_test::Context context("byte ", i);
        CHECK_EQ(static_cast<int>(bytes[i]), static_cast<int>(wanted[i]));
    }
}

TEST_CASE(VersionBlockMarksTheFileSelfRegistering) {
    const std::wstring path = LibraryPath();
    DWORD ignored = 0;
    std::string block(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
    CHECK(!block.empty());
    if (block.empty()) return;
    CHECK(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    const struct {
        const wchar_t* key;
        const wchar_t* wanted;
    } rows[] = {
        {L"OLESelfRegister", L""},
        {L"FileVersion", L"1.00"},
        {L"ProductVersion", L"1.00"},
    };
    for (const auto& row : rows) {
        wine_test::Context context(std::string(row.key, row.key + lstrlenW(row.key)));
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.key;
        void* value = nullptr;
        UINT length = 0;
        const BOOL present = VerQueryValueW(block.data(), query.c_str(), &value, &length);
        CHECK(present);
        if (present && value) CHECK_EQ(std::wstring(static_cast<const wchar_t*>(value)), std::wstring(row.wanted));
    }
}

WINE_TEST_MAIN
