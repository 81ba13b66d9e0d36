#include "com/registration.h"

#include <new>
#include <string>
#include <vector>

#include <oleauto.h>

#include "com/com_ptr.h"
#include "com/registry_key.h"
#include "com/registry_transaction.h"
#include "com/server_description.h"
#include "com/server_state.h"
#include "number_text.h"
#include "com/type_library.h"

namespace qualden::com {

namespace {

struct RegistryValue {
    std::wstring key;
    const wchar_t* name;  // null: the key's default value
    std::wstring data;
};

std::wstring RegistryForm(const GUID& guid) {
    wchar_t text[39];
    StringFromGUID2(guid, text, 39);
    return text;
}

std::wstring VersionText(const ServerDescription& server) {
    return DecimalText(server.majorVersion) + L'.' + DecimalText(server.minorVersion);
}

// The values one class publishes, parents before children.
std::vector<RegistryValue> ClassValues(const ServerDescription& server, const ClassDescription& entry,
                                       const std::wstring& modulePath) {
    const std::wstring classKey = L"CLSID\\" + RegistryForm(*entry.clsid);
    const std::wstring progIdKey = entry.progId;
    return {
        {classKey, nullptr, entry.progId},
        {classKey + L"\\InprocServer32", nullptr, modulePath},
        {classKey + L"\\InprocServer32", L"ThreadingModel", entry.threadingModel},
        {classKey + L"\\ProgID", nullptr, entry.progId},
        {classKey + L"\\TypeLib", nullptr, RegistryForm(*server.libid)},
        {classKey + L"\\Version", nullptr, VersionText(server)},
        {progIdKey, nullptr, entry.progId},
        {progIdKey + L"\\CLSID", nullptr, RegistryForm(*entry.clsid)},
    };
}

std::vector<RegistryValue> AllClassValues(const ServerDescription& server, const std::wstring& modulePath) {
    std::vector<RegistryValue> values;
    for (const auto& entry : server.classes) {
        auto more = ClassValues(server, entry, modulePath);
        values.insert(values.end(), more.begin(), more.end());
    }
    return values;
}

bool KeyExists(const std::wstring& key) {
    RegistryKey opened;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.Put()) == ERROR_SUCCESS;
}

std::wstring TypeLibraryKey(const ServerDescription& server) {
    return L"TypeLib\\" + RegistryForm(*server.libid) + L'\\' + VersionText(server);
}

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The keys that registering `library` may create: its own version key and
// one key per interface it describes. Those not there yet are returned, for
// taking back a registration that fails.
std::vector<std::wstring> NewTypeLibraryKeys(const ServerDescription& server, ITypeLib* library) {
    std::vector<std::wstring> keys = {L"TypeLib\\" + RegistryForm(*server.libid), TypeLibraryKey(server)};
    for (UINT index = 0; index < library->GetTypeInfoCount(); ++index) {
        TYPEKIND kind;
        ComPtr<ITypeInfo> info;
        TYPEATTR* attributes = nullptr;
        if (FAILED(library->GetTypeInfoType(index, &kind)) || (kind != TKIND_DISPATCH && kind != TKIND_INTERFACE) ||
            FAILED(library->GetTypeInfo(index, info.Put())) || FAILED(info->GetTypeAttr(&attributes)))
            continue;
        keys.push_back(L"Interface\\" + RegistryForm(attributes->guid));
        info->ReleaseTypeAttr(attributes);
    }
    std::erase_if(keys, KeyExists);
    return keys;
}

void DeleteTrees(const std::vector<std::wstring>& keys) {
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) RegDeleteTreeW(HKEY_CLASSES_ROOT, key->c_str());
}

// The platform the type library is compiled for, and registered under.
constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

HRESULT UnregisterTypeLibrary(const ServerDescription& server) {
    if (!KeyExists(TypeLibraryKey(server))) return S_OK;
    return UnRegisterTypeLib(*server.libid, server.majorVersion, server.minorVersion, server.lcid, kSysKind);
}

// Deletes `key` when it holds nothing any more: another party's subkeys or
// values keep it.
LSTATUS DeleteKeyIfEmpty(const std::wstring& key) {
    RegistryKey opened;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.Put());
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    DWORD subkeys = 0;
    DWORD values = 0;
    status = RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                              nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    opened = RegistryKey();
    if (subkeys != 0 || values != 0) return ERROR_SUCCESS;
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

LSTATUS DeleteValue(const RegistryValue& value) {
    RegistryKey opened;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, value.key.c_str(), 0, KEY_SET_VALUE, opened.Put());
    if (status == ERROR_SUCCESS) status = RegDeleteValueW(opened.Get(), value.name);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

HRESULT Register(const ServerDescription& server, const ServerState& state) {
    const std::wstring modulePath = state.ModulePath();
    if (modulePath.empty()) return HRESULT_FROM_WIN32(GetLastError());
    ComPtr<ITypeLib> library;
    HRESULT hr = LoadOwnTypeLibrary(state, library);
    if (FAILED(hr)) return hr;

    const auto newTypeLibraryKeys = NewTypeLibraryKeys(server, library.Get());
    std::wstring path = modulePath;
    std::wstring folder = FolderOf(modulePath);
    hr = RegisterTypeLib(library.Get(), path.data(), folder.data());

    RegistryTransaction transaction(HKEY_CLASSES_ROOT);
    for (const auto& value : AllClassValues(server, modulePath)) {
        if (FAILED(hr)) break;
        const LSTATUS status = transaction.SetString(value.key, value.name, value.data);
        if (status != ERROR_SUCCESS) hr = HRESULT_FROM_WIN32(status);
    }
    if (SUCCEEDED(hr)) {
        transaction.Commit();
        return S_OK;
    }
    // The transaction takes back the class keys; the type library's keys go here.
    DeleteTrees(newTypeLibraryKeys);
    return hr;
}

HRESULT Unregister(const ServerDescription& server, const ServerState& state) {
    const std::wstring modulePath = state.ModulePath();
    const auto values = AllClassValues(server, modulePath);
    LSTATUS failure = ERROR_SUCCESS;
    auto note = [&](LSTATUS status) {
        if (failure == ERROR_SUCCESS) failure = status;
    };
    for (const auto& value : values) note(DeleteValue(value));
    // Children before parents: the reverse of the order they were written in.
    for (auto value = values.rbegin(); value != values.rend(); ++value) note(DeleteKeyIfEmpty(value->key));

    const HRESULT hr = UnregisterTypeLibrary(server);
    if (failure != ERROR_SUCCESS) return HRESULT_FROM_WIN32(failure);
    return hr;
}

}  // namespace

HRESULT WriteRegistration(const ServerDescription& server, const ServerState& state) noexcept {
    try {
        return Register(server, state);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RemoveRegistration(const ServerDescription& server, const ServerState& state) noexcept {
    try {
        return Unregister(server, state);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace qualden::com
