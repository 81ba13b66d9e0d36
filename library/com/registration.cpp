// Registration of the server under HKEY_CLASSES_ROOT, by the conventions for
// an in-process server: the type library (with its interface and the
// Automation marshaler), the class with InprocServer32, ProgID, TypeLib and
// Version, and the ProgID pointing back at the class.
//
// Nothing here allocates except through new (std::nothrow): keys are built in
// fixed buffers, so no C++ exception can reach regsvr32.
#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "com/server.h"
#include "com/system_calls.h"

namespace qualden::com {

namespace {

// Text built in a fixed buffer; what does not fit marks it spoiled.
class KeyText {
public:
    KeyText() noexcept = default;
    explicit KeyText(const wchar_t* text) noexcept { Add(text); }
    KeyText(const wchar_t* text, std::size_t length) noexcept {
        for (std::size_t i = 0; i < length; ++i) Put(text[i]);
    }

    KeyText& Add(const wchar_t* text) noexcept {
        for (; *text != L'\0'; ++text) Put(*text);
        return *this;
    }
    KeyText& Add(const GUID& guid) noexcept {
        Put(L'{');
        Hex(guid.Data1, 8).Put(L'-');
        Hex(guid.Data2, 4).Put(L'-');
        Hex(guid.Data3, 4).Put(L'-');
        for (int i = 0; i < 8; ++i) {
            if (i == 2) Put(L'-');
            Hex(guid.Data4[i], 2);
        }
        Put(L'}');
        return *this;
    }
    // Without leading zeros: decimal for versions, lower-case hexadecimal for locales.
    KeyText& Number(unsigned long value, int radix) noexcept {
        wchar_t digits[33];
        return Add(_ultow(value, digits, radix));
    }

    bool Ok() const noexcept { return ok_; }
    const wchar_t* Get() const noexcept { return text_; }

private:
    KeyText& Hex(unsigned long value, int digits) noexcept {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) Put(L"0123456789ABCDEF"[(value >> shift) & 0xF]);
        return *this;
    }
    KeyText& Put(wchar_t c) noexcept {
        if (size_ + 1 >= std::size(text_)) {
            ok_ = false;
            return *this;
        }
        text_[size_++] = c;
        text_[size_] = L'\0';
        return *this;
    }

    wchar_t text_[320] = {};
    std::size_t size_ = 0;
    bool ok_ = true;
};

constexpr bool kWide = sizeof(void*) == 8;

// 64-bit Windows keeps interface keys in a view per bitness, and
// RegisterTypeLib describes the interfaces in both; 32-bit Windows ignores this.
constexpr REGSAM kOtherView = kWide ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

KeyText VersionText(const ServerDescription& server) noexcept {
    return KeyText().Number(server.majorVersion, 10).Add(L".").Number(server.minorVersion, 10);
}

KeyText TypeLibraryKey(const ServerDescription& server) noexcept {
    return KeyText(L"TypeLib\\").Add(server.libid).Add(L"\\").Add(VersionText(server).Get());
}

KeyText LocaleKey(const ServerDescription& server) noexcept {
    return TypeLibraryKey(server).Add(L"\\").Number(server.lcid, 16);
}

// The entry of one build in the type library's registration, which both builds share.
KeyText PlatformKey(const ServerDescription& server, bool wide) noexcept {
    return LocaleKey(server).Add(wide ? L"\\win64" : L"\\win32");
}

KeyText InterfaceKey(const IID& iid) noexcept { return KeyText(L"Interface\\").Add(iid); }

// What the class publishes, parents before children. The module path can be
// longer than a key text: the row that holds it says so.
struct ClassValue {
    KeyText key;
    const wchar_t* name;  // null: the key's default value
    KeyText data;
    bool holdsModulePath = false;
};

constexpr std::size_t kClassValueCount = 8;

std::array<ClassValue, kClassValueCount> ClassValues(const ServerDescription& server) noexcept {
    const KeyText classKey = KeyText(L"CLSID\\").Add(server.clsid);
    const KeyText serverKey = KeyText(classKey).Add(L"\\InprocServer32");
    const KeyText progId(server.progId);
    return {{
        {classKey, nullptr, progId},
        {serverKey, nullptr, KeyText(), true},
        {serverKey, L"ThreadingModel", KeyText(server.threadingModel)},
        {KeyText(classKey).Add(L"\\ProgID"), nullptr, progId},
        {KeyText(classKey).Add(L"\\TypeLib"), nullptr, KeyText().Add(server.libid)},
        {KeyText(classKey).Add(L"\\Version"), nullptr, VersionText(server)},
        {progId, nullptr, progId},
        {KeyText(progId).Add(L"\\CLSID"), nullptr, KeyText().Add(server.clsid)},
    }};
}

// The path buffers of one registration or unregistration, too large for the stack.
struct PathBuffers {
    wchar_t module[kPathChars];      // this file, as the loader found it
    wchar_t folder[kPathChars];      // its folder: the type library's help folder
    wchar_t registered[kPathChars];  // the file a registry entry names, as written there
    wchar_t expanded[kPathChars];    // that with its environment variables expanded
    wchar_t fullModule[kPathChars];  // the two made full and long, for comparing paths
    wchar_t fullRegistered[kPathChars];
};

// --- registry access, through the bound functions ---------------------------

LSTATUS OpenKey(const wchar_t* path, REGSAM access, unique_key& key) noexcept {
    return sys::regOpenKeyEx.Get()(HKEY_CLASSES_ROOT, path, 0, access, key.put());
}

bool KeyExists(const KeyText& path) noexcept {
    unique_key key;
    return path.Ok() && OpenKey(path.Get(), KEY_READ, key) == ERROR_SUCCESS;
}

// Reads a string value into `text` (`chars` long); false if there is none.
bool ReadString(const KeyText& path, const wchar_t* name, wchar_t* text, DWORD chars, REGSAM view = 0) noexcept {
    unique_key key;
    if (!path.Ok() || OpenKey(path.Get(), KEY_QUERY_VALUE | view, key) != ERROR_SUCCESS) return false;
    DWORD type = REG_NONE;
    DWORD bytes = (chars - 1) * sizeof(wchar_t);
    if (sys::regQueryValueEx.Get()(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    text[bytes / sizeof(wchar_t)] = L'\0';
    return true;
}

LSTATUS Quietly(LSTATUS status) noexcept { return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status; }

LSTATUS DeleteValue(const KeyText& path, const wchar_t* name) noexcept {
    unique_key key;
    LSTATUS status = OpenKey(path.Get(), KEY_SET_VALUE, key);
    if (status == ERROR_SUCCESS) status = sys::regDeleteValue.Get()(key.get(), name);
    return Quietly(status);
}

// Deletes `path` when it holds nothing any more: another party's subkeys or
// values keep it.
LSTATUS DeleteKeyIfEmpty(const KeyText& path) noexcept {
    DWORD subkeys = 0;
    DWORD values = 0;
    {
        unique_key key;
        LSTATUS status = OpenKey(path.Get(), KEY_READ, key);
        if (status != ERROR_SUCCESS) return Quietly(status);
        status = sys::regQueryInfoKey.Get()(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return status;
    }
    if (subkeys != 0 || values != 0) return ERROR_SUCCESS;
    return Quietly(sys::regDeleteKey.Get()(HKEY_CLASSES_ROOT, path.Get()));
}

// --- writing with the means to take it back ---------------------------------

// Writes string values below HKEY_CLASSES_ROOT and remembers every key it had
// to create and every value it replaced, so that a registration that fails
// half-way can put the registry back as it was.
class Transaction {
public:
    Transaction() noexcept = default;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() { Rollback(); }

    LSTATUS SetString(const KeyText& path, const wchar_t* name, const wchar_t* data) noexcept {
        if (!path.Ok() || replacedCount_ == std::size(replaced_)) return ERROR_NOT_ENOUGH_MEMORY;
        unique_key key;
        LSTATUS status = CreatePath(path, key);
        if (status != ERROR_SUCCESS) return status;
        status = RememberPrior(key.get(), path, name, replaced_[replacedCount_]);
        if (status != ERROR_SUCCESS) return status;
        ++replacedCount_;
        const auto bytes = static_cast<DWORD>((lstrlenW(data) + 1) * sizeof(wchar_t));
        return sys::regSetValueEx.Get()(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes);
    }

    void Commit() noexcept {
        for (std::size_t i = 0; i < replacedCount_; ++i) replaced_[i].data.reset();
        replacedCount_ = 0;
        createdCount_ = 0;
    }

private:
    struct PriorValue {
        KeyText key;
        const wchar_t* name = nullptr;
        bool existed = false;
        DWORD type = REG_NONE;
        DWORD size = 0;
        std::unique_ptr<BYTE[]> data;
    };

    // One level at a time: RegCreateKeyEx tells only whether the last level was new.
    LSTATUS CreatePath(const KeyText& path, unique_key& opened) noexcept {
        const wchar_t* text = path.Get();
        for (std::size_t i = 0;; ++i) {
            const bool last = text[i] == L'\0';
            if (!last && text[i] != L'\\') continue;
            const KeyText level(text, i);
            unique_key key;
            DWORD disposition = 0;
            const LSTATUS status = sys::regCreateKeyEx.Get()(
                HKEY_CLASSES_ROOT, level.Get(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                last ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_CREATE_SUB_KEY, nullptr, key.put(), &disposition);
            if (status != ERROR_SUCCESS) return status;
            if (disposition == REG_CREATED_NEW_KEY) {
                if (createdCount_ == std::size(created_)) return ERROR_NOT_ENOUGH_MEMORY;
                created_[createdCount_++] = level;
            }
            if (last) {
                opened = std::move(key);
                return ERROR_SUCCESS;
            }
        }
    }

    static LSTATUS RememberPrior(HKEY key, const KeyText& path, const wchar_t* name, PriorValue& prior) noexcept {
        prior = PriorValue();
        prior.key = path;
        prior.name = name;
        DWORD size = 0;
        if (sys::regQueryValueEx.Get()(key, name, nullptr, &prior.type, nullptr, &size) != ERROR_SUCCESS)
            return ERROR_SUCCESS;
        prior.data.reset(new (std::nothrow) BYTE[size + 1]);
        if (!prior.data) return ERROR_NOT_ENOUGH_MEMORY;
        prior.existed =
            sys::regQueryValueEx.Get()(key, name, nullptr, &prior.type, prior.data.get(), &size) == ERROR_SUCCESS;
        prior.size = size;
        return ERROR_SUCCESS;
    }

    void Rollback() noexcept {
        // Newest first: a value written twice ends with what was there at the start.
        for (std::size_t i = replacedCount_; i-- > 0;) {
            const PriorValue& prior = replaced_[i];
            unique_key key;
            if (OpenKey(prior.key.Get(), KEY_SET_VALUE, key) != ERROR_SUCCESS) continue;
            if (prior.existed)
                sys::regSetValueEx.Get()(key.get(), prior.name, 0, prior.type, prior.data.get(), prior.size);
            else
                sys::regDeleteValue.Get()(key.get(), prior.name);
        }
        // Children before their parents; keys that were there before stay.
        for (std::size_t i = createdCount_; i-- > 0;) sys::regDeleteKey.Get()(HKEY_CLASSES_ROOT, created_[i].Get());
        Commit();
    }

    PriorValue replaced_[kClassValueCount];
    std::size_t replacedCount_ = 0;
    KeyText created_[2 * kClassValueCount];
    std::size_t createdCount_ = 0;
};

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

// `path` made full and long into `out`; a file that is gone keeps its full form.
bool FullLongPath(const wchar_t* path, wchar_t* out) noexcept {
    const DWORD length = GetFullPathNameW(path, kPathChars, out, nullptr);
    if (length == 0 || length >= kPathChars) return false;
    GetLongPathNameW(out, out, kPathChars);
    return true;
}

// Whether `paths.registered` names this module's file: by the file's identity,
// or where either file cannot be opened by the full, long path, letter case
// aside. A path that cannot be read is not this module's.
bool NamesThisFile(PathBuffers& paths) noexcept {
    const DWORD length = ExpandEnvironmentStringsW(paths.registered, paths.expanded, kPathChars);
    if (length == 0 || length > kPathChars) return false;
    BY_HANDLE_FILE_INFORMATION theirs{};
    BY_HANDLE_FILE_INFORMATION ours{};
    if (FileIdentity(paths.expanded, theirs) && FileIdentity(paths.module, ours))
        return theirs.dwVolumeSerialNumber == ours.dwVolumeSerialNumber &&
               theirs.nFileIndexHigh == ours.nFileIndexHigh && theirs.nFileIndexLow == ours.nFileIndexLow;
    return FullLongPath(paths.expanded, paths.fullRegistered) && FullLongPath(paths.module, paths.fullModule) &&
           CompareStringOrdinal(paths.fullRegistered, -1, paths.fullModule, -1, TRUE) == CSTR_EQUAL;
}

// Whether the class's InprocServer32 or this build's type-library path names
// another file. Entries that are not there name nobody.
bool NamesAnotherFile(const ServerDescription& server, PathBuffers& paths) noexcept {
    const KeyText entries[] = {KeyText(L"CLSID\\").Add(server.clsid).Add(L"\\InprocServer32"),
                               PlatformKey(server, kWide)};
    for (const KeyText& entry : entries)
        if (ReadString(entry, nullptr, paths.registered, kPathChars) && !NamesThisFile(paths)) return true;
    return false;
}

// --- the type library's share -------------------------------------------------

// Deletes the type library's version key when no platform entry is left in it.
LSTATUS DeleteVersionKeyIfUnused(const ServerDescription& server) noexcept {
    const KeyText version = TypeLibraryKey(server);
    unique_key key;
    LSTATUS status = OpenKey(version.Get(), KEY_READ, key);
    if (status != ERROR_SUCCESS) return Quietly(status);
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD chars = static_cast<DWORD>(std::size(name));
        status = sys::regEnumKeyEx.Get()(key.get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) return status;
        // FLAGS and HELPDIR describe the library; any other subkey is a locale still in use.
        if (CompareStringOrdinal(name, -1, L"FLAGS", -1, TRUE) != CSTR_EQUAL &&
            CompareStringOrdinal(name, -1, L"HELPDIR", -1, TRUE) != CSTR_EQUAL)
            return ERROR_SUCCESS;
    }
    key.reset();
    return Quietly(sys::regDeleteTree.Get()(HKEY_CLASSES_ROOT, version.Get()));
}

// The interface key of `iid` in `view` if the type library entry in it is this library's.
LSTATUS DeleteInterfaceIfOurs(const ServerDescription& server, REGSAM view) noexcept {
    const KeyText libid = KeyText().Add(server.libid);
    wchar_t found[64];
    if (!ReadString(InterfaceKey(server.defaultInterface).Add(L"\\TypeLib"), nullptr, found,
                    static_cast<DWORD>(std::size(found)), view) ||
        CompareStringOrdinal(found, -1, libid.Get(), -1, TRUE) != CSTR_EQUAL)
        return ERROR_SUCCESS;
    unique_key interfaces;
    const LSTATUS status = OpenKey(L"Interface", KEY_ALL_ACCESS | view, interfaces);
    if (status != ERROR_SUCCESS) return Quietly(status);
    return Quietly(sys::regDeleteTree.Get()(interfaces.get(), KeyText().Add(server.defaultInterface).Get()));
}

// The class's values, in order; the first write that fails ends it.
LSTATUS WriteClassValues(const ServerDescription& server, Transaction& transaction, const wchar_t* module) noexcept {
    for (const ClassValue& row : ClassValues(server)) {
        const LSTATUS status =
            row.data.Ok() ? transaction.SetString(row.key, row.name, row.holdsModulePath ? module : row.data.Get())
                          : LSTATUS{ERROR_NOT_ENOUGH_MEMORY};
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

}  // namespace

HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept {
    HRESULT hr = sys::Bind();
    if (FAILED(hr)) return hr;
    std::unique_ptr<Transaction> transaction(new (std::nothrow) Transaction);
    std::unique_ptr<PathBuffers> paths(new (std::nothrow) PathBuffers);
    if (!transaction || !paths) return E_OUTOFMEMORY;
    hr = ModulePath(state, paths->module);
    if (SUCCEEDED(hr)) hr = LoadTypes(server, state);
    if (FAILED(hr)) return hr;

    // The keys RegisterTypeLib may create, for taking back a registration
    // that fails: those not there yet.
    const KeyText libraryKeys[] = {KeyText(L"TypeLib\\").Add(server.libid), TypeLibraryKey(server),
                                   InterfaceKey(server.defaultInterface)};
    bool wasThere[std::size(libraryKeys)];
    for (std::size_t i = 0; i < std::size(libraryKeys); ++i) wasThere[i] = KeyExists(libraryKeys[i]);

    lstrcpyW(paths->folder, paths->module);
    if (wchar_t* slash = wcsrchr(paths->folder, L'\\')) *slash = L'\0';
    hr = sys::registerTypeLib.Get()(state.library.get(), paths->module, paths->folder);
    if (SUCCEEDED(hr)) {
        const LSTATUS written = WriteClassValues(server, *transaction, paths->module);
        hr = HRESULT_FROM_WIN32(written);  // a macro that names its argument more than once
    }
    if (SUCCEEDED(hr)) {
        transaction->Commit();
        return S_OK;
    }
    // The transaction takes back the class keys; the type library's keys go here.
    transaction.reset();
    for (std::size_t i = std::size(libraryKeys); i-- > 0;)
        if (!wasThere[i]) sys::regDeleteTree.Get()(HKEY_CLASSES_ROOT, libraryKeys[i].Get());
    return hr;
}

HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept {
    const HRESULT hr = sys::Bind();
    if (FAILED(hr)) return hr;
    std::unique_ptr<PathBuffers> paths(new (std::nothrow) PathBuffers);
    if (!paths) return E_OUTOFMEMORY;
    const HRESULT found = ModulePath(state, paths->module);
    if (FAILED(found)) return found;
    // Another copy's registration is left as it is: unregistering this one
    // has nothing of its own to remove.
    if (NamesAnotherFile(server, *paths)) return S_OK;

    LSTATUS failure = ERROR_SUCCESS;
    auto note = [&](LSTATUS status) {
        if (failure == ERROR_SUCCESS) failure = status;
    };
    // The other bitness's callers keep their description of the interface
    // while the other build stays registered.
    const bool otherBuildRegistered = KeyExists(PlatformKey(server, !kWide));
    const auto values = ClassValues(server);
    for (const ClassValue& row : values) note(DeleteValue(row.key, row.name));
    // Children before parents: the reverse of the order they were written in.
    for (std::size_t i = values.size(); i-- > 0;) note(DeleteKeyIfEmpty(values[i].key));
    note(DeleteInterfaceIfOurs(server, 0));
    if (!otherBuildRegistered) note(DeleteInterfaceIfOurs(server, kOtherView));
    // Only this build's platform entry: the other build's stays registered.
    note(Quietly(sys::regDeleteKey.Get()(HKEY_CLASSES_ROOT, PlatformKey(server, kWide).Get())));
    note(DeleteKeyIfEmpty(LocaleKey(server)));
    note(DeleteVersionKeyIfUnused(server));
    note(DeleteKeyIfEmpty(KeyText(L"TypeLib\\").Add(server.libid)));
    return failure == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(failure);
}

}  // namespace qualden::com
