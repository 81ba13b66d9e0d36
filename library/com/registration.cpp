// Registration of the server under HKEY_CLASSES_ROOT, by the conventions for
// an in-process server: the type library (with its interfaces and their
// Automation marshaler), each class with InprocServer32, ProgID, TypeLib and
// Version, and each ProgID pointing back at its class.
//
// Nothing here allocates except through new (std::nothrow): keys are built in
// fixed buffers, so no C++ exception can reach regsvr32.
#include <cstddef>
#include <memory>
#include <new>

#include "com/component_runtime.h"
#include "com/hresult.h"
#include "com/server_description.h"
#include "com/server_state.h"
#include "com/system_calls.h"
#include "number_text.h"

namespace qualden::com {

namespace {

constexpr DWORD kPathChars = ServerState::kPathChars;

// Text built in a fixed buffer; what does not fit marks it spoiled.
class KeyText {
public:
    KeyText() noexcept = default;
    explicit KeyText(const wchar_t* text) noexcept { Add(text); }

    KeyText& Add(const wchar_t* text) noexcept {
        for (; *text != L'\0'; ++text) Put(*text);
        return *this;
    }
    KeyText& Add(const GUID& guid) noexcept {
        Put(L'{');
        Hex(guid.Data1, 8);
        Put(L'-');
        Hex(guid.Data2, 4);
        Put(L'-');
        Hex(guid.Data3, 4);
        Put(L'-');
        for (int i = 0; i < 8; ++i) {
            if (i == 2) Put(L'-');
            Hex(guid.Data4[i], 2);
        }
        Put(L'}');
        return *this;
    }
    KeyText& Decimal(unsigned long value) noexcept {
        wchar_t room[kDecimalRoom];
        for (const wchar_t* c = FormatDecimal(value, room); c != room + kDecimalRoom; ++c) Put(*c);
        return *this;
    }
    // Lower-case hexadecimal without leading zeros, as locale keys are written.
    KeyText& Hex(unsigned long value) noexcept {
        int digits = 1;
        while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
        return Hex(value, digits, L"0123456789abcdef");
    }

    bool Ok() const noexcept { return ok_; }
    const wchar_t* Get() const noexcept { return text_; }

private:
    KeyText& Hex(unsigned long value, int digits, const wchar_t* alphabet = L"0123456789ABCDEF") noexcept {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) Put(alphabet[(value >> shift) & 0xF]);
        return *this;
    }
    void Put(wchar_t c) noexcept {
        if (size_ + 1 >= std::size(text_)) {
            ok_ = false;
            return;
        }
        text_[size_++] = c;
        text_[size_] = L'\0';
    }

    wchar_t text_[320] = {};
    std::size_t size_ = 0;
    bool ok_ = true;
};

KeyText VersionText(const ServerDescription& server) noexcept {
    KeyText text;
    text.Decimal(server.majorVersion).Add(L".").Decimal(server.minorVersion);
    return text;
}

KeyText TypeLibraryKey(const ServerDescription& server) noexcept {
    KeyText key(L"TypeLib\\");
    key.Add(*server.libid).Add(L"\\").Add(VersionText(server).Get());
    return key;
}

// The key of this build's entry in the type library's registration.
KeyText PlatformKey(const ServerDescription& server) noexcept {
    KeyText key = TypeLibraryKey(server);
    key.Add(L"\\").Hex(server.lcid).Add(sizeof(void*) == 8 ? L"\\win64" : L"\\win32");
    return key;
}

// The entry of the other build, which shares the type library's key.
KeyText OtherPlatformKey(const ServerDescription& server) noexcept {
    KeyText key = TypeLibraryKey(server);
    key.Add(L"\\").Hex(server.lcid).Add(sizeof(void*) == 8 ? L"\\win32" : L"\\win64");
    return key;
}

KeyText InterfaceKey(const IID& iid) noexcept { return KeyText(L"Interface\\").Add(iid); }

// 64-bit Windows keeps interface keys in a view per bitness, and
// RegisterTypeLib describes the interfaces in both; 32-bit Windows ignores this.
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

// --- registry access, through the bound functions ---------------------------

LSTATUS OpenKey(const wchar_t* path, REGSAM access, unique_key& key) noexcept {
    return sys::regOpenKeyEx.Get()(HKEY_CLASSES_ROOT, path, 0, access, key.put());
}

bool KeyExists(const KeyText& path) noexcept {
    unique_key key;
    return path.Ok() && OpenKey(path.Get(), KEY_READ, key) == ERROR_SUCCESS;
}

// Reads a string value into `text` (`chars` long); false if there is none.
bool ReadString(const wchar_t* path, const wchar_t* name, wchar_t* text, DWORD chars, REGSAM view = 0) noexcept {
    unique_key key;
    if (OpenKey(path, KEY_QUERY_VALUE | view, key) != ERROR_SUCCESS) return false;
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

LSTATUS DeleteValue(const wchar_t* path, const wchar_t* name) noexcept {
    unique_key key;
    LSTATUS status = OpenKey(path, KEY_SET_VALUE, key);
    if (status == ERROR_SUCCESS) status = sys::regDeleteValue.Get()(key.get(), name);
    return Quietly(status);
}

// Deletes `path` when it holds nothing any more: another party's subkeys or
// values keep it.
LSTATUS DeleteKeyIfEmpty(const wchar_t* path) noexcept {
    DWORD subkeys = 0;
    DWORD values = 0;
    {
        unique_key key;
        LSTATUS status = OpenKey(path, KEY_READ, key);
        if (status != ERROR_SUCCESS) return Quietly(status);
        status = sys::regQueryInfoKey.Get()(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return status;
    }
    if (subkeys != 0 || values != 0) return ERROR_SUCCESS;
    return Quietly(sys::regDeleteKey.Get()(HKEY_CLASSES_ROOT, path));
}

// --- what one class publishes ------------------------------------------------

enum class Root { Class, ProgId };
enum class Data { ProgId, ModulePath, ThreadingModel, LibId, Version, Clsid };

struct ValueRow {
    Root root;
    const wchar_t* subkey;
    const wchar_t* name;  // null: the key's default value
    Data data;
};

// Parents before children.
constexpr ValueRow kClassValues[] = {
    {Root::Class, L"", nullptr, Data::ProgId},
    {Root::Class, L"\\InprocServer32", nullptr, Data::ModulePath},
    {Root::Class, L"\\InprocServer32", L"ThreadingModel", Data::ThreadingModel},
    {Root::Class, L"\\ProgID", nullptr, Data::ProgId},
    {Root::Class, L"\\TypeLib", nullptr, Data::LibId},
    {Root::Class, L"\\Version", nullptr, Data::Version},
    {Root::ProgId, L"", nullptr, Data::ProgId},
    {Root::ProgId, L"\\CLSID", nullptr, Data::Clsid},
};
constexpr std::size_t kMaxValues = std::size(kClassValues) * ServerState::kMaxClasses;

KeyText ClassKey(const ClassDescription& entry) noexcept { return KeyText(L"CLSID\\").Add(*entry.clsid); }

KeyText KeyOf(const ValueRow& row, const ClassDescription& entry) noexcept {
    KeyText key = row.root == Root::Class ? ClassKey(entry) : KeyText(entry.progId);
    key.Add(row.subkey);
    return key;
}

KeyText DataOf(const ValueRow& row, const ServerDescription& server, const ClassDescription& entry) noexcept {
    switch (row.data) {
        case Data::ProgId:
            return KeyText(entry.progId);
        case Data::ThreadingModel:
            return KeyText(entry.threadingModel);
        case Data::LibId:
            return KeyText().Add(*server.libid);
        case Data::Version:
            return VersionText(server);
        case Data::Clsid:
            return KeyText().Add(*entry.clsid);
        case Data::ModulePath:
            break;
    }
    return KeyText();  // the module path is too long for a key text; the caller passes it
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
        std::size_t length = 0;
        while (data[length] != L'\0') ++length;
        const auto bytes = static_cast<DWORD>((length + 1) * sizeof(wchar_t));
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
        KeyText level;
        for (std::size_t i = 0;; ++i) {
            const bool last = text[i] == L'\0';
            if (!last && text[i] != L'\\') continue;
            level = KeyText();
            for (std::size_t j = 0; j < i; ++j) {
                const wchar_t one[2] = {text[j], L'\0'};
                level.Add(one);
            }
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

    PriorValue replaced_[kMaxValues];
    std::size_t replacedCount_ = 0;
    KeyText created_[kMaxValues * 2];
    std::size_t createdCount_ = 0;
};

// --- whose registration it is ------------------------------------------------

// `path` expanded, made full and long, into `out` (kPathChars long).
bool Normalised(const wchar_t* path, wchar_t* out, wchar_t* scratch) noexcept {
    DWORD length = ExpandEnvironmentStringsW(path, scratch, kPathChars);
    if (length == 0 || length > kPathChars) return false;
    length = GetFullPathNameW(scratch, kPathChars, out, nullptr);
    if (length == 0 || length >= kPathChars) return false;
    // A file that is gone keeps the full form it has.
    length = GetLongPathNameW(out, scratch, kPathChars);
    if (length != 0 && length < kPathChars) {
        for (DWORD i = 0; i <= length; ++i) out[i] = scratch[i];
    }
    return true;
}

// Whether `registered` names the same file as `own`, letter case aside.
// Paths that cannot be read are not this module's.
bool SameFile(const wchar_t* registered, const wchar_t* own, wchar_t* buffers) noexcept {
    wchar_t* first = buffers;
    wchar_t* second = buffers + kPathChars;
    wchar_t* scratch = buffers + 2 * kPathChars;
    return Normalised(registered, first, scratch) && Normalised(own, second, scratch) &&
           CompareStringOrdinal(first, -1, second, -1, TRUE) == CSTR_EQUAL;
}

// Whether the entries found name another copy of the library: some class's
// InprocServer32 or this build's type-library path names a different file.
// Entries that are not there name nobody.
bool NamesAnotherFile(const ServerDescription& server, const wchar_t* own, wchar_t* buffers) noexcept {
    wchar_t* registered = buffers + 3 * kPathChars;
    for (const auto& entry : server.classes) {
        KeyText key = ClassKey(entry);
        key.Add(L"\\InprocServer32");
        if (key.Ok() && ReadString(key.Get(), nullptr, registered, kPathChars) && !SameFile(registered, own, buffers))
            return true;
    }
    const KeyText platform = PlatformKey(server);
    return platform.Ok() && ReadString(platform.Get(), nullptr, registered, kPathChars) &&
           !SameFile(registered, own, buffers);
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
LSTATUS DeleteInterfaceIfOurs(const ServerDescription& server, const IID& iid, REGSAM view) noexcept {
    KeyText typeLib = InterfaceKey(iid);
    typeLib.Add(L"\\TypeLib");
    const KeyText libid = KeyText().Add(*server.libid);
    wchar_t found[64];
    if (!typeLib.Ok() || !ReadString(typeLib.Get(), nullptr, found, static_cast<DWORD>(std::size(found)), view) ||
        CompareStringOrdinal(found, -1, libid.Get(), -1, TRUE) != CSTR_EQUAL)
        return ERROR_SUCCESS;
    unique_key interfaces;
    const LSTATUS status = OpenKey(L"Interface", KEY_ALL_ACCESS | view, interfaces);
    if (status != ERROR_SUCCESS) return Quietly(status);
    const KeyText name = KeyText().Add(iid);
    return Quietly(sys::regDeleteTree.Get()(interfaces.get(), name.Get()));
}

}  // namespace

HRESULT RegisterServer(const ServerDescription& server, ServerState& state) noexcept {
    HRESULT hr = sys::Bind();
    if (FAILED(hr)) return hr;
    std::unique_ptr<Transaction> transaction(new (std::nothrow) Transaction);
    std::unique_ptr<wchar_t[]> paths(new (std::nothrow) wchar_t[2 * kPathChars]);
    if (!transaction || !paths) return HresultFor(ErrorKind::OutOfMemory);
    wchar_t* modulePath = paths.get();
    hr = state.ModulePath(modulePath);
    if (FAILED(hr)) return hr;
    ITypeLib* library = nullptr;
    hr = state.TypeLibrary(server, &library);
    if (FAILED(hr)) return hr;

    // The keys RegisterTypeLib may create, for taking back a registration
    // that fails: those not there yet.
    KeyText newKeys[2 + ServerState::kMaxClasses];
    std::size_t newKeyCount = 0;
    auto noteIfNew = [&](const KeyText& key) {
        if (!KeyExists(key)) newKeys[newKeyCount++] = key;
    };
    noteIfNew(KeyText(L"TypeLib\\").Add(*server.libid));
    noteIfNew(TypeLibraryKey(server));
    for (const auto& entry : server.classes) noteIfNew(InterfaceKey(*entry.defaultInterface));

    wchar_t* folder = paths.get() + kPathChars;
    std::size_t slash = 0;
    for (std::size_t i = 0; (folder[i] = modulePath[i]) != L'\0'; ++i)
        if (modulePath[i] == L'\\' || modulePath[i] == L'/') slash = i;
    folder[slash] = L'\0';
    hr = sys::registerTypeLib.Get()(library, modulePath, folder);

    for (const auto& entry : server.classes) {
        for (const auto& row : kClassValues) {
            if (FAILED(hr)) break;
            const KeyText data = DataOf(row, server, entry);
            const wchar_t* text = row.data == Data::ModulePath ? modulePath : data.Get();
            const LSTATUS status = data.Ok() ? transaction->SetString(KeyOf(row, entry), row.name, text)
                                             : LSTATUS{ERROR_NOT_ENOUGH_MEMORY};
            if (status != ERROR_SUCCESS) hr = HRESULT_FROM_WIN32(status);
        }
    }
    if (SUCCEEDED(hr)) {
        transaction->Commit();
        return S_OK;
    }
    // The transaction takes back the class keys; the type library's keys go here.
    transaction.reset();
    for (std::size_t i = newKeyCount; i-- > 0;) sys::regDeleteTree.Get()(HKEY_CLASSES_ROOT, newKeys[i].Get());
    return hr;
}

HRESULT UnregisterServer(const ServerDescription& server, ServerState& state) noexcept {
    const HRESULT hr = sys::Bind();
    if (FAILED(hr)) return hr;
    std::unique_ptr<wchar_t[]> buffers(new (std::nothrow) wchar_t[5 * kPathChars]);
    if (!buffers) return HresultFor(ErrorKind::OutOfMemory);
    wchar_t* modulePath = buffers.get() + 4 * kPathChars;
    const HRESULT found = state.ModulePath(modulePath);
    if (FAILED(found)) return found;
    // Another copy's registration is left as it is: unregistering this one
    // has nothing of its own to remove.
    if (NamesAnotherFile(server, modulePath, buffers.get())) return S_OK;

    LSTATUS failure = ERROR_SUCCESS;
    auto note = [&](LSTATUS status) {
        if (failure == ERROR_SUCCESS) failure = status;
    };
    // The other bitness's callers keep their description of the interfaces
    // while the other build stays registered.
    const bool otherBuildRegistered = KeyExists(OtherPlatformKey(server));
    for (const auto& entry : server.classes) {
        for (const auto& row : kClassValues) note(DeleteValue(KeyOf(row, entry).Get(), row.name));
        // Children before parents: the reverse of the order they were written in.
        for (std::size_t i = std::size(kClassValues); i-- > 0;)
            note(DeleteKeyIfEmpty(KeyOf(kClassValues[i], entry).Get()));
        note(DeleteInterfaceIfOurs(server, *entry.defaultInterface, 0));
        if (!otherBuildRegistered) note(DeleteInterfaceIfOurs(server, *entry.defaultInterface, kOtherView));
    }
    // Only this build's platform entry: the other build's stays registered.
    KeyText locale = TypeLibraryKey(server);
    locale.Add(L"\\").Hex(server.lcid);
    note(Quietly(sys::regDeleteKey.Get()(HKEY_CLASSES_ROOT, PlatformKey(server).Get())));
    note(DeleteKeyIfEmpty(locale.Get()));
    note(DeleteVersionKeyIfUnused(server));
    note(DeleteKeyIfEmpty(KeyText(L"TypeLib\\").Add(*server.libid).Get()));
    return failure == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(failure);
}

}  // namespace qualden::com
