// Registration-free use of the class: this program's manifest, made by the
// build beside it, names the assembly Qualden, whose manifest beside
// Qualden.dll lists the class and its type library. Nothing is registered.
#include <cstring>
#include <string>

#include "component_support.h"
#include "gtest_support.h"

using namespace qualden_test;

namespace {

// What a client without a manifest gets: 1 when the ProgID is found, else
// what creating the class by its CLSID returned.
DWORD ProbeWithoutManifest() {
    Apartment apartment;
    CLSID clsid{};
    if (SUCCEEDED(CLSIDFromProgID(kProgId, &clsid))) return 1;
    qualden::com_ptr<IUnknown> object;
    return static_cast<DWORD>(
        CoCreateInstance(Guid(kClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()));
}

constexpr char kProbe[] = "--probe-without-manifest";

std::wstring ThisProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

}  // namespace

TEST(ComponentRegistrationFree, NothingIsRegistered) {
    for (const std::wstring& key : {std::wstring(kProgId), std::wstring(L"CLSID\\") + kClsid}) {
        qualden_test::Context context(Show(key));
        EXPECT_TRUE(!KeyExists(key));
    }
}

TEST(ComponentRegistrationFree, TheManifestFindsTheClassByProgIdAndByClsid) {
    // Through the activation context the ProgID gives a GUID of the system's
    // own rather than the class's CLSID: it is used, not compared.
    CLSID fromProgId{};
    EXPECT_EQ(CLSIDFromProgID(kProgId, &fromProgId), S_OK);
    const struct {
        const char* story;
        CLSID clsid;
    } rows[] = {
        {"by ProgID", fromProgId},
        {"by CLSID", Guid(kClsid)},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        qualden::com_ptr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(row.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.put_void()), S_OK);
        if (!object) continue;
        qualden::com_ptr<ITypeInfo> info;
        EXPECT_EQ(object->GetTypeInfo(0, 0, info.put()), S_OK);
        EXPECT_EQ(NameOf(info.get()), std::wstring(L"_Class1"));
        EXPECT_EQ(GuidOf(info.get()), std::wstring(kIid));
    }
}

// The same program, copied beside the library under a name that no manifest
// belongs to.
TEST(ComponentRegistrationFree, WithoutItsManifestTheClassIsNotRegistered) {
    const std::wstring self = ThisProgram();
    const std::wstring bare = self.substr(0, self.find_last_of(L'\\') + 1) + L"component_without_manifest.exe";
    EXPECT_TRUE(CopyFileW(self.c_str(), bare.c_str(), FALSE));
    const std::wstring probe(kProbe, kProbe + std::strlen(kProbe));
    EXPECT_EQ(RunAndWait(L"\"" + bare + L"\" " + probe), static_cast<DWORD>(REGDB_E_CLASSNOTREG));
    DeleteFileW(bare.c_str());
}

int main(int argc, char** argv) {
    if (__argc == 2 && std::strcmp(__argv[1], kProbe) == 0) return static_cast<int>(ProbeWithoutManifest());
    Apartment apartment;
    return qualden_test::RunTests(argc, argv);
}
