// Clients of the registered class: a C++ client through COM's own creation
// services, and Wine's script host, which nobody here wrote.
#include <cstdio>
#include <optional>
#include <string>

#include "component_support.h"
#include "gtest_support.h"

using namespace qualden_test;

namespace {

// A script file in the temporary folder for as long as it lives.
class ScriptFile {
public:
    // Binary mode writes the scripts' own \r\n unchanged. The name is fixed except for the
    // extension, so two objects with the same extension must not be alive together: they would
    // share one file, and the first destructor would delete it.
    ScriptFile(const wchar_t* extension, const char* text) {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + L"qualden_client" + extension;
        if (FILE* file = _wfopen(path_.c_str(), L"wb")) {
            std::fputs(text, file);
            std::fclose(file);
        }
    }
    ~ScriptFile() { DeleteFileW(path_.c_str()); }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// Each script ends with 0 when it made the object, 1 when creation failed and
// 2 when it made something else.
constexpr char kJScript[] =
    "var made;\r\n"
    "try { made = new ActiveXObject(\"Qualden.Class1\"); } catch (e) { WScript.Quit(1); }\r\n"
    "WScript.Quit(typeof made == \"object\" ? 0 : 2);\r\n";
// On Error Resume Next keeps a failed CreateObject from ending the script, so that Err.Number can
// be turned into exit code 1. TypeName tells more than JScript's typeof: it must give the
// interface name _Class1, not merely show that some object was made.
constexpr char kVbScript[] =
    "On Error Resume Next\r\n"
    "Set made = CreateObject(\"Qualden.Class1\")\r\n"
    "If Err.Number <> 0 Then WScript.Quit 1\r\n"
    "If TypeName(made) <> \"_Class1\" Then WScript.Quit 2\r\n"
    "WScript.Quit 0\r\n";

void CheckObject(IUnknown* object, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    qualden::com_ptr<IDispatch> dispatch;
    qualden::com_ptr<IUnknown> class1;
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
    EXPECT_EQ(object->QueryInterface(Guid(kIid), class1.put_void()), S_OK);
    if (!dispatch) return;
    qualden::com_ptr<ITypeInfo> info;
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, info.put()), S_OK);
    if (!info) return;
    EXPECT_EQ(NameOf(info.get()), std::wstring(L"_Class1"));
    TYPEATTR* type = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&type), S_OK);
    if (type) {
        EXPECT_EQ(Text(type->guid), std::wstring(kIid));
        EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
        info->ReleaseTypeAttr(type);
    }
    // The type info leads back to the library and from there to the class.
    qualden::com_ptr<ITypeLib> library;
    UINT index = 0;
    EXPECT_EQ(info->GetContainingTypeLib(library.put(), &index), S_OK);
    if (!library) return;
    EXPECT_EQ(GuidOf(library.get()), std::wstring(kLibId));
    qualden::com_ptr<ITypeInfo> coclass;
    EXPECT_EQ(library->GetTypeInfoOfGuid(Guid(kClsid), coclass.put()), S_OK);
    EXPECT_EQ(NameOf(coclass.get()), std::wstring(L"Class1"));
}

}  // namespace

TEST(ComponentClients, CppClientCreatesClass1ByClsidAndByProgId) {
    Registration registration;
    EXPECT_TRUE(registration.Ok());

    CLSID fromProgId{};
    EXPECT_EQ(CLSIDFromProgID(kProgId, &fromProgId), S_OK);
    EXPECT_EQ(Text(fromProgId), std::wstring(kClsid));
    LPOLESTR progId = nullptr;
    EXPECT_EQ(ProgIDFromCLSID(Guid(kClsid), &progId), S_OK);
    if (progId) {
        EXPECT_EQ(std::wstring(progId), std::wstring(kProgId));
        CoTaskMemFree(progId);
    }

    const struct {
        const char* story;
        CLSID clsid;
        const IID* iid;
    } rows[] = {
        {"by CLSID, asking for IUnknown", Guid(kClsid), &IID_IUnknown},
        {"by CLSID, asking for IDispatch", Guid(kClsid), &IID_IDispatch},
        {"by ProgID, asking for _Class1", fromProgId, nullptr},
    };
    const IID class1 = Guid(kIid);
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        qualden::com_ptr<IUnknown> object;
        EXPECT_EQ(
            CoCreateInstance(row.clsid, nullptr, CLSCTX_INPROC_SERVER, row.iid ? *row.iid : class1, object.put_void()),
            S_OK);
        if (object) CheckObject(object.get());
    }

    // The registered type library is found through the registry as well.
    qualden::com_ptr<ITypeLib> registered;
    EXPECT_EQ(LoadRegTypeLib(Guid(kLibId), 1, 0, 0, registered.put()), S_OK);
}

TEST(ComponentClients, UnregisteredClassIsNotFound) {
    qualden::com_ptr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(Guid(kClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
              REGDB_E_CLASSNOTREG);
    CLSID clsid{};
    EXPECT_TRUE(FAILED(CLSIDFromProgID(kProgId, &clsid)));
}

TEST(ComponentClients, ScriptHostCreatesTheObjectOnlyWhileRegistered) {
    const struct {
        const char* language;
        const wchar_t* extension;
        const char* text;
    } scripts[] = {
        {"JScript", L".js", kJScript},
        {"VBScript", L".vbs", kVbScript},
    };
    for (const bool registered : {true, false}) {
        std::optional<Registration> registration;
        if (registered) {
            registration.emplace();
            EXPECT_TRUE(registration->Ok());
        }
        for (const auto& script : scripts) {
            qualden_test::Context context(script.language, registered ? ", registered" : ", not registered");
            ScriptFile file(script.extension, script.text);
            const DWORD code = RunAndWait(L"cscript.exe //B //Nologo \"" + file.Path() + L"\"");
            EXPECT_EQ(code, registered ? DWORD{0} : DWORD{1});
        }
    }
}

int main(int argc, char** argv) {
    Apartment apartment;
    Regsvr32(true);  // start from an unregistered library, whatever ran before
    return qualden_test::RunTests(argc, argv);
}
