#include "component_support.h"

#include "bound_library.h"
#include "program_paths.h"

namespace qualden_test {

GUID Guid(const wchar_t* text) {
    GUID guid{};
    CLSIDFromString(text, &guid);
    return guid;
}

std::wstring Text(const GUID& guid) {
    // A GUID in braces takes 38 characters: 32 digits, 4 hyphens and 2 braces. The 39th is the
    // terminator.
    wchar_t text[39] = {};
    StringFromGUID2(guid, text, 39);
    return text;
}

GetClassObjectEntry GetClassObject() {
    static const auto entry = BindExport<GetClassObjectEntry>(LibraryModule(), "DllGetClassObject");
    return entry;
}

HRESULT CanUnloadNow() {
    using CanUnloadNowEntry = HRESULT(WINAPI*)();
    static const auto entry = BindExport<CanUnloadNowEntry>(LibraryModule(), "DllCanUnloadNow");
    return entry();
}

std::wstring LibraryPath() { return OwnFolder() + L"Qualden.dll"; }

DWORD Regsvr32(bool unregister, const std::wstring& path) {
    // The quotes keep a path with spaces as one argument.
    return RunAndWait(std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + path + L"\"");
}

bool KeyExists(const std::wstring& key, REGSAM view) {
    qualden::unique_hkey opened;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, opened.put()) == ERROR_SUCCESS;
}

std::optional<std::wstring> StringValue(const std::wstring& key, const wchar_t* name, HKEY root) {
    wchar_t data[1024];
    DWORD size = sizeof data;
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data);
}

bool SameText(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::wstring NameOf(ITypeInfo* info) {
    // MEMBERID_NIL asks for the type's own name.
    qualden::unique_bstr name;
    if (info == nullptr || FAILED(info->GetDocumentation(MEMBERID_NIL, name.put(), nullptr, nullptr, nullptr)))
        return L"(none)";
    return Text(name);
}

std::wstring GuidOf(ITypeInfo* info) {
    TYPEATTR* type = nullptr;
    if (info == nullptr || FAILED(info->GetTypeAttr(&type)) || type == nullptr) return L"(none)";
    const std::wstring guid = Text(type->guid);
    info->ReleaseTypeAttr(type);
    return guid;
}

std::wstring GuidOf(ITypeLib* library) {
    TLIBATTR* attributes = nullptr;
    if (library == nullptr || FAILED(library->GetLibAttr(&attributes)) || attributes == nullptr) return L"(none)";
    const std::wstring guid = Text(attributes->guid);
    library->ReleaseTLibAttr(attributes);
    return guid;
}

}  // namespace qualden_test
