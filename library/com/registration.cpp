// Registration under HKEY_CLASSES_ROOT by the conventions for an in-process
// server: the type library with its interface, the class with InprocServer32,
// ProgID, TypeLib and Version, and the ProgID pointing back at the class.
// Keys are put together in fixed buffers and the rest allocated with new
// (std::nothrow), so no C++ exception can reach regsvr32.
#include <array>
#include <cwchar>
#include <memory>
#include <new>

#include "com/server.h"
#include "fixed_text.h"

namespace qualden::com {

namespace {

// A key, name or value; one that does not fit is not ok and opens nothing.
using KeyText = FixedText<320>;

template <class... Pieces>
KeyText Text(const Pieces&... pieces) noexcept {
    return Join<320>(pieces...);
}

// As the registry spells identifiers: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
KeyText Text(const GUID& id) noexcept {
    const BYTE* d = id.Data4;
    return Text(L"{", Hex{id.Data1, 8}, L"-", Hex{id.Data2, 4}, L"-", Hex{id.Data3, 4}, L"-", Hex{d[0], 2},
                Hex{d[1], 2}, L"-", Hex{d[2], 2}, Hex{d[3], 2}, Hex{d[4], 2}, Hex{d[5], 2}, Hex{d[6], 2}, Hex{d[7], 2},
                L"}");
}

KeyText Parent(KeyText key, int levels) noexcept {
    for (; levels > 0; --levels)
        if (const wchar_t* slash = wcsrchr(key.text, L'\\')) key.CutAt(slash);
    return key;
}

bool SameText(const wchar_t* a, const wchar_t* b) noexcept {
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

constexpr bool kIs64Bit = sizeof(void*) == 8;

// 64-bit Windows keeps interface keys in a view per bitness, and
// RegisterTypeLib describes the interfaces in both; 32-bit Windows ignores this.
constexpr REGSAM kOtherView = kIs64Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

// One build's entry in the type library's registration, which both builds
// share; its parents are the locale, version and library keys.
KeyText PlatformKey(const ServerDescription& server, bool is64Bit) noexcept {
    return Text(L"TypeLib\\", Text(server.libid), L"\\", Decimal{server.majorVersion}, L".",
                Decimal{server.minorVersion}, L"\\", Hex{server.lcid, 0, true}, L"\\", is64Bit ? L"win64" : L"win32");
}

KeyText InterfaceKey(const ServerDescription& server) noexcept {
    return Text(L"Interface\\", Text(server.defaultInterface));
}

// The class's InprocServer32 key, below its CLSID key.
KeyText ServerKey(const ServerDescription& server) noexcept {
    return Text(L"CLSID\\", Text(server.clsid), L"\\InprocServer32");
}

// What the class publishes, parents before children.
struct ClassValue {
    KeyText key;
    const wchar_t* name;  // null: the key's default value
    KeyText data;
    bool holdsModulePath = false;  // which may be longer than any text here
};

constexpr std::size_t kClassValues = 8;

std::array<ClassValue, kClassValues> ClassValues(const ServerDescription& server) noexcept {
    const KeyText serverKey = ServerKey(server);
    const KeyText classKey = Parent(serverKey, 1);
    const KeyText progId = Text(server.progId);
    return {{
        {classKey, nullptr, progId},
        {serverKey, nullptr, KeyText{}, true},
        {serverKey, L"ThreadingModel", Text(server.threadingModel)},
        {Text(classKey, L"\\ProgID"), nullptr, progId},
        {Text(classKey, L"\\TypeLib"), nullptr, Text(server.libid)},
        {Text(classKey, L"\\Version"), nullptr, Text(Decimal{server.majorVersion}, L".", Decimal{server.minorVersion})},
        {progId, nullptr, progId},
        {Text(progId, L"\\CLSID"), nullptr, Text(server.clsid)},
    }};
}

struct PathBuffers {
    wchar_t module[kPathChars];      // this file, as the loader found it
    wchar_t folder[kPathChars];      // its folder: the type library's help folder
    wchar_t registered[kPathChars];  // the file a registry entry names, as written there
    wchar_t expanded[kPathChars];    // that with its environment variables expanded
    wchar_t fullModule[kPathChars];  // the two made full and long, for comparing paths
    wchar_t fullRegistered[kPathChars];
};

LSTATUS OpenKey(const KeyText& path, REGSAM access, unique_key& key) noexcept {
    return path.ok ? sys::regOpenKeyEx.Get()(HKEY_CLASSES_ROOT, path.text, 0, access, key.put()) : ERROR_INVALID_NAME;
}

bool KeyExists(const KeyText& path) noexcept {
    unique_key key;
    return OpenKey(path, KEY_READ, key) == ERROR_SUCCESS;
}

LSTATUS DeleteTree(const KeyText& path) noexcept {
    return path.ok ? sys::regDeleteTree.Get()(HKEY_CLASSES_ROOT, path.text) : ERROR_INVALID_NAME;
}

LSTATUS DeleteValue(const ClassValue& row) noexcept {
    return row.key.ok ? sys::regDeleteKeyValue.Get()(HKEY_CLASSES_ROOT, row.key.text, row.name) : ERROR_INVALID_NAME;
}

// The key's default value, if it is a string, as written.
bool ReadString(const KeyText& path, wchar_t* text, DWORD chars, REGSAM view = 0) noexcept {
    unique_key key;
    DWORD bytes = chars * sizeof(wchar_t);
    return OpenKey(path, KEY_QUERY_VALUE | view, key) == ERROR_SUCCESS &&
           sys::regGetValue.Get()(key.get(), nullptr, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                                  nullptr, text, &bytes) == ERROR_SUCCESS;
}

// --- registering, with the means to take it back -----------------------------

// What a write found, to put back if a later one fails.
struct Prior {
    bool keyExisted = true;
    bool recorded = false;         // `data` says what the value was
    std::unique_ptr<BYTE[]> data;  // null: there was none
    DWORD type = REG_NONE;
    DWORD size = 0;
};

// RegCreateKeyEx tells only whether the last level is new: every other level
// is written by an earlier row, but for CLSID, which every system has.
LSTATUS Write(const ClassValue& row, const wchar_t* data, Prior& prior) noexcept {
    if (!row.key.ok || !row.data.ok) return ERROR_INVALID_NAME;
    unique_key key;
    DWORD disposition = 0;
    LSTATUS status = sys::regCreateKeyEx.Get()(HKEY_CLASSES_ROOT, row.key.text, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.put(), &disposition);
    if (status != ERROR_SUCCESS) return status;
    prior.keyExisted = disposition == REG_OPENED_EXISTING_KEY;
    DWORD size = 0;
    if (sys::regQueryValueEx.Get()(key.get(), row.name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        prior.data.reset(new (std::nothrow) BYTE[size + 1]);
        if (!prior.data) return ERROR_NOT_ENOUGH_MEMORY;
        prior.size = size;
        status = sys::regQueryValueEx.Get()(key.get(), row.name, nullptr, &prior.type, prior.data.get(), &prior.size);
        if (status != ERROR_SUCCESS) return status;
    }
    prior.recorded = true;
    const auto bytes = static_cast<DWORD>((lstrlenW(data) + 1) * sizeof(wchar_t));
    return sys::regSetKeyValue.Get()(key.get(), nullptr, row.name, REG_SZ, data, bytes);
}

void Undo(const ClassValue& row, const Prior& prior) noexcept {
    if (!prior.keyExisted)
        DeleteTree(row.key);
    else if (prior.recorded && prior.data)
        sys::regSetKeyValue.Get()(HKEY_CLASSES_ROOT, row.key.text, row.name, prior.type, prior.data.get(), prior.size);
    else if (prior.recorded)
        DeleteValue(row);
}

// --- whose registration it is ------------------------------------------------

// The volume and index of the file at `path`: the same for every drive
// letter, link or letter case that leads to it.
bool FileIdentity(const wchar_t* path, BY_HANDLE_FILE_INFORMATION& identity) noexcept {
    const HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const unique_handle owner(file);
    return GetFileInformationByHandle(file, &identity) != FALSE;
}

// A file that is gone keeps its full form.
bool FullLongPath(const wchar_t* path, wchar_t* out) noexcept {
    const DWORD length = GetFullPathNameW(path, kPathChars, out, nullptr);
    if (length == 0 || length >= kPathChars) return false;
    GetLongPathNameW(out, out, kPathChars);
    return true;
}

// By the file's identity or, where either cannot be opened, by the full, long
// path, letter case aside. A path that cannot be read is not this module's.
bool NamesThisFile(PathBuffers& paths) noexcept {
    const DWORD length = ExpandEnvironmentStringsW(paths.registered, paths.expanded, kPathChars);
    if (length == 0 || length > kPathChars) return false;
    BY_HANDLE_FILE_INFORMATION theirs{};
    BY_HANDLE_FILE_INFORMATION ours{};
    if (FileIdentity(paths.expanded, theirs) && FileIdentity(paths.module, ours))
        return theirs.dwVolumeSerialNumber == ours.dwVolumeSerialNumber &&
               theirs.nFileIndexHigh == ours.nFileIndexHigh && theirs.nFileIndexLow == ours.nFileIndexLow;
    return FullLongPath(paths.expanded, paths.fullRegistered) && FullLongPath(paths.module, paths.fullModule) &&
           SameText(paths.fullRegistered, paths.fullModule);
}

// Whether the class's InprocServer32 or this build's type-library entry names
// another file. Entries that are not there name nobody.
bool NamesAnotherFile(const ServerDescription& server, PathBuffers& paths) noexcept {
    for (const KeyText& entry : {ServerKey(server), PlatformKey(server, kIs64Bit)})
        if (ReadString(entry, paths.registered, kPathChars) && !NamesThisFile(paths)) return true;
    return false;
}

// --- unregistering -----------------------------------------------------------

// Deletes `path` unless others left values or subkeys in it. A type library's
// version key keeps its own values and FLAGS and HELPDIR, which go with it.
LSTATUS DeleteIfUnused(const KeyText& path, bool versionKey = false) noexcept {
    unique_key key;
    DWORD subkeys = 0;
    DWORD values = 0;
    LSTATUS status = OpenKey(path, KEY_READ, key);
    if (status == ERROR_SUCCESS)
        status = sys::regQueryInfoKey.Get()(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS || (!versionKey && (subkeys != 0 || values != 0))) return status;
    for (DWORD index = 0; versionKey && index < subkeys; ++index) {
        wchar_t name[256];
        DWORD chars = static_cast<DWORD>(std::size(name));
        status = sys::regEnumKeyEx.Get()(key.get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return status;
        if (!SameText(name, L"FLAGS") && !SameText(name, L"HELPDIR")) return ERROR_SUCCESS;  // a locale in use
    }
    key.reset();
    return DeleteTree(path);
}

// The interface key in `view`, if the type library it names is this one.
LSTATUS DeleteInterfaceIfOurs(const ServerDescription& server, REGSAM view) noexcept {
    wchar_t found[64];
    if (!ReadString(Text(InterfaceKey(server), L"\\TypeLib"), found, std::size(found), view) ||
        !SameText(found, Text(server.libid).text))
        return ERROR_SUCCESS;
    unique_key interfaces;
    const LSTATUS status = OpenKey(Text(L"Interface"), KEY_ALL_ACCESS | view, interfaces);
    const KeyText iid = Text(server.defaultInterface);
    return status == ERROR_SUCCESS ? sys::regDeleteTree.Get()(interfaces.get(), iid.text) : status;
}

// What both entries start with: the system functions bound, and room for
// paths with this file's own in it.
HRESULT Prepare(const ServerState& state, std::unique_ptr<PathBuffers>& paths) noexcept {
    const HRESULT hr = sys::Bind();
    if (FAILED(hr)) return hr;
    paths.reset(new (std::nothrow) PathBuffers);
    return paths ? ModulePath(state, paths->module) : E_OUTOFMEMORY;
}

}  // namespace

HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept {
    std::unique_ptr<PathBuffers> paths;
    HRESULT hr = Prepare(state, paths);
    if (SUCCEEDED(hr)) hr = LoadTypes(server, state);
    if (FAILED(hr)) return hr;

    const auto rows = ClassValues(server);
    Prior priors[kClassValues];
    std::size_t tried = 0;
    for (; SUCCEEDED(hr) && tried < rows.size(); ++tried) {
        const ClassValue& row = rows[tried];
        const LSTATUS status = Write(row, row.holdsModulePath ? paths->module : row.data.text, priors[tried]);
        hr = HRESULT_FROM_WIN32(status);  // a macro that names its argument more than once
    }

    // The type library last, since only the keys RegisterTypeLib creates can
    // be taken back, not the values it replaces: a registration that fails
    // before it leaves another copy's type library as it was.
    const KeyText platform = PlatformKey(server, kIs64Bit);
    struct {
        KeyText key;
        bool existed;
    } libraryKeys[] = {{Parent(platform, 3), false}, {Parent(platform, 2), false}, {InterfaceKey(server), false}};
    for (auto& library : libraryKeys) library.existed = KeyExists(library.key);
    lstrcpyW(paths->folder, paths->module);
    if (wchar_t* slash = wcsrchr(paths->folder, L'\\')) *slash = L'\0';
    if (SUCCEEDED(hr)) hr = sys::registerTypeLib.Get()(state.library, paths->module, paths->folder);
    if (SUCCEEDED(hr)) return S_OK;
    while (tried-- > 0) Undo(rows[tried], priors[tried]);
    for (std::size_t i = std::size(libraryKeys); i-- > 0;)
        if (!libraryKeys[i].existed) DeleteTree(libraryKeys[i].key);
    return hr;
}

HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept {
    std::unique_ptr<PathBuffers> paths;
    const HRESULT hr = Prepare(state, paths);
    if (FAILED(hr)) return hr;
    // Another copy's registration is left as it is.
    if (NamesAnotherFile(server, *paths)) return S_OK;

    LSTATUS failure = ERROR_SUCCESS;
    auto note = [&](LSTATUS status) {
        if (failure == ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) failure = status;
    };
    // The other bitness's callers keep the interface while the other build stays registered.
    const bool otherBuildRegistered = KeyExists(PlatformKey(server, !kIs64Bit));
    const auto rows = ClassValues(server);
    for (const ClassValue& row : rows) note(DeleteValue(row));
    for (std::size_t i = rows.size(); i-- > 0;) note(DeleteIfUnused(rows[i].key));
    note(DeleteInterfaceIfOurs(server, 0));
    if (!otherBuildRegistered) note(DeleteInterfaceIfOurs(server, kOtherView));
    const KeyText platform = PlatformKey(server, kIs64Bit);
    note(DeleteTree(platform));
    note(DeleteIfUnused(Parent(platform, 1)));
    note(DeleteIfUnused(Parent(platform, 2), true));
    note(DeleteIfUnused(Parent(platform, 3)));
    return HRESULT_FROM_WIN32(failure);
}

}  // namespace qualden::com
