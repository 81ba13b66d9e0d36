// What the library file itself says about its component, read without any
// registration: the server exports, the embedded type library, the interface
// identifier resource and the version block.
#include <cstring>
#include <string>

#include "bound_library.h"
#include "component_support.h"
#include "gtest_support.h"

using namespace qualden_test;
using qualden_test::LibraryModule;

namespace {

// The type info of `guid` in the type library embedded in the file.
void TypeInfoInFile(const wchar_t* guid, qualden::com_ptr<ITypeInfo>& info, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    qualden::com_ptr<ITypeLib> library;
    EXPECT_EQ(LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, library.put()), S_OK);
    if (library) {
        EXPECT_EQ(library->GetTypeInfoOfGuid(Guid(guid), info.put()), S_OK);
    }
}

// The type that `info` implements (or, for an interface, derives from) at
// `index`; -1 is the vtable half of a dual interface.
void ReferencedType(ITypeInfo* info, int index, qualden::com_ptr<ITypeInfo>& referenced,
                    qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    qualden_test::Context context("implemented type ", index);
    HREFTYPE reference = 0;
    EXPECT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(index), &reference), S_OK);
    EXPECT_EQ(info->GetRefTypeInfo(reference, referenced.put()), S_OK);
}

}  // namespace

TEST(ComponentIdentity, ServerEntriesAreExportedByNameAndOrdinal) {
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
        qualden_test::Context context(row.name);
        const FARPROC byName = GetProcAddress(LibraryModule(), row.name);
        const FARPROC byOrdinal = GetProcAddress(LibraryModule(), MAKEINTRESOURCEA(row.ordinal));
        EXPECT_TRUE(byName != nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(byOrdinal), reinterpret_cast<void*>(byName));
    }
}

TEST(ComponentIdentity, TypeLibraryInTheFileDescribesLibraryAndClass) {
    qualden::com_ptr<ITypeLib> library;
    EXPECT_EQ(LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, library.put()), S_OK);
    if (!library) return;

    TLIBATTR* attributes = nullptr;
    EXPECT_EQ(library->GetLibAttr(&attributes), S_OK);
    if (attributes) {
        EXPECT_EQ(Text(attributes->guid), std::wstring(kLibId));
        EXPECT_EQ(attributes->wMajorVerNum, WORD{1});
        EXPECT_EQ(attributes->wMinorVerNum, WORD{0});
        EXPECT_EQ(attributes->lcid, LCID{0});
        EXPECT_EQ(static_cast<int>(attributes->syskind), static_cast<int>(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32));
        library->ReleaseTLibAttr(attributes);
    }
    qualden::unique_bstr name;
    qualden::unique_bstr help;
    EXPECT_EQ(library->GetDocumentation(-1, name.put(), help.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), std::wstring(L"Qualden"));
    EXPECT_EQ(Text(help), std::wstring());
    EXPECT_EQ(library->GetTypeInfoCount(), UINT{2});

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
        qualden_test::Context context("type ", row.index);
        qualden::com_ptr<ITypeInfo> info;
        EXPECT_EQ(library->GetTypeInfo(row.index, info.put()), S_OK);
        if (!info) continue;
        EXPECT_EQ(NameOf(info.get()), std::wstring(row.name));
        qualden::unique_bstr doc;
        EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, nullptr, doc.put(), nullptr, nullptr), S_OK);
        EXPECT_EQ(Text(doc), std::wstring());  // no description
        TYPEATTR* type = nullptr;
        EXPECT_EQ(info->GetTypeAttr(&type), S_OK);
        if (!type) continue;
        EXPECT_EQ(Text(type->guid), std::wstring(row.guid));
        EXPECT_EQ(static_cast<int>(type->typekind), static_cast<int>(row.kind));
        EXPECT_EQ(type->wTypeFlags & row.flagsSet, static_cast<int>(row.flagsSet));
        EXPECT_EQ(type->wTypeFlags & row.flagsClear, 0);
        EXPECT_EQ(type->cImplTypes, WORD{1});
        info->ReleaseTypeAttr(type);
    }
}

TEST(ComponentIdentity, DispatchInterfaceHasNoMembersOfItsOwnAndDerivesFromStdOle) {
    qualden::com_ptr<ITypeInfo> dispatch;
    TypeInfoInFile(kIid, dispatch);
    if (!dispatch) return;

    // The vtable half of the dual interface: no functions beyond IDispatch's.
    qualden::com_ptr<ITypeInfo> vtable;
    ReferencedType(dispatch.get(), -1, vtable);
    if (!vtable) return;
    TYPEATTR* type = nullptr;
    EXPECT_EQ(vtable->GetTypeAttr(&type), S_OK);
    if (type) {
        EXPECT_EQ(static_cast<int>(type->typekind), static_cast<int>(TKIND_INTERFACE));
        EXPECT_EQ(type->cFuncs, WORD{0});
        EXPECT_EQ(type->cVars, WORD{0});
        vtable->ReleaseTypeAttr(type);
    }

    // Its base is IDispatch, taken from the imported stdole2.tlb.
    qualden::com_ptr<ITypeInfo> base;
    ReferencedType(vtable.get(), 0, base);
    EXPECT_EQ(NameOf(base.get()), std::wstring(L"IDispatch"));
    qualden::com_ptr<ITypeLib> baseLibrary;
    UINT index = 0;
    if (base) {
        EXPECT_EQ(base->GetContainingTypeLib(baseLibrary.put(), &index), S_OK);
    }
    if (baseLibrary) {
        EXPECT_EQ(GuidOf(baseLibrary.get()), std::wstring(kStdOleLibId));
    }
}

TEST(ComponentIdentity, ClassHasDispatchInterfaceAsDefaultAndNoEvents) {
    qualden::com_ptr<ITypeInfo> coclass;
    TypeInfoInFile(kClsid, coclass);
    if (!coclass) return;
    INT flags = 0;
    EXPECT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE), static_cast<INT>(IMPLTYPEFLAG_FDEFAULT));
    qualden::com_ptr<ITypeInfo> interfaceInfo;
    ReferencedType(coclass.get(), 0, interfaceInfo);
    EXPECT_EQ(NameOf(interfaceInfo.get()), std::wstring(L"_Class1"));
}

TEST(ComponentIdentity, InterfaceIdentifierResourceHoldsLengthAndIid) {
    HRSRC found = FindResourceW(LibraryModule(), MAKEINTRESOURCEW(1), L"_IID_CLASS1");
    EXPECT_TRUE(found != nullptr);
    if (!found) return;
    EXPECT_EQ(SizeofResource(LibraryModule(), found), DWORD{20});
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(LibraryModule(), found)));
    EXPECT_TRUE(bytes != nullptr);
    if (!bytes) return;
    const GUID iid = Guid(kIid);
    unsigned char wanted[20] = {16, 0, 0, 0};
    std::memcpy(wanted + 4, &iid, sizeof iid);
    for (std::size_t i = 0; i < sizeof wanted; ++i) {
        qualden_test::Context context("byte ", i);
        EXPECT_EQ(static_cast<int>(bytes[i]), static_cast<int>(wanted[i]));
    }
}

TEST(ComponentIdentity, VersionBlockMarksTheFileSelfRegistering) {
    const std::wstring path = LibraryPath();
    DWORD ignored = 0;
    std::string block(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
    EXPECT_TRUE(!block.empty());
    if (block.empty()) return;
    EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    const struct {
        const wchar_t* key;
        const wchar_t* wanted;
    } rows[] = {
        {L"OLESelfRegister", L""},
        {L"FileVersion", L"1.00"},
        {L"ProductVersion", L"1.00"},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(std::string(row.key, row.key + lstrlenW(row.key)));
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.key;
        void* value = nullptr;
        UINT length = 0;
        const BOOL present = VerQueryValueW(block.data(), query.c_str(), &value, &length);
        EXPECT_TRUE(present);
        if (present && value) {
            EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), std::wstring(row.wanted));
        }
    }
}
