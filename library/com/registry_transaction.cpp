/*
 * Writes string values so that they can be undone. SetString opens or creates the key through
 * CreatePath, saves the value found there through ReadPrior and only then writes. The destructor
 * runs Rollback, which walks replaced_ and then created_ backwards; Commit empties both lists and
 * so leaves nothing to undo.
 */
#include "com/registry_transaction.h"

#include "com/registry_key.h"

namespace qualden::com {

RegistryTransaction::~RegistryTransaction() { Rollback(); }

void RegistryTransaction::Rollback() noexcept {
    // Newest first: a value written twice ends with what was there at the start.
    for (auto prior = replaced_.rbegin(); prior != replaced_.rend(); ++prior) {
        RegistryKey key;
        // Best effort: a key that no longer opens is skipped so that the remaining values are
        // still restored.
        if (RegOpenKeyExW(root_, prior->key.c_str(), 0, KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS) continue;
        const wchar_t* name = prior->name ? prior->name->c_str() : nullptr;
        if (prior->existed)
            RegSetValueExW(key.Get(), name, 0, prior->type, prior->data.data(), static_cast<DWORD>(prior->data.size()));
        else
            RegDeleteValueW(key.Get(), name);
    }
    // Children before their parents; keys that were there before stay.
    for (auto key = created_.rbegin(); key != created_.rend(); ++key) RegDeleteKeyW(root_, key->c_str());
    Commit();
}

RegistryTransaction::PriorValue RegistryTransaction::ReadPrior(HKEY key, const std::wstring& path,
                                                               const wchar_t* name) {
    PriorValue prior;
    prior.key = path;
    if (name) prior.name = name;
    DWORD size = 0;
    // The call without a buffer yields the type and size. A value that is not there leaves
    // `existed` false, which tells Rollback to delete instead of restore.
    if (RegQueryValueExW(key, name, nullptr, &prior.type, nullptr, &size) != ERROR_SUCCESS) return prior;
    prior.data.resize(size);
    prior.existed = RegQueryValueExW(key, name, nullptr, &prior.type, prior.data.data(), &size) == ERROR_SUCCESS;
    prior.data.resize(size);
    return prior;
}

LSTATUS RegistryTransaction::CreatePath(const std::wstring& key, RegistryKey& opened) {
    // One level at a time: RegCreateKeyEx tells only whether the last level was new.
    for (std::size_t end = key.find(L'\\');; end = key.find(L'\\', end + 1)) {
        // For A\B\C with only A present, the passes take A, A\B and A\B\C, and created_ gains the
        // last two. At npos, substr yields the whole path.
        const std::wstring path = key.substr(0, end);
        const bool last = end == std::wstring::npos;
        RegistryKey level;
        DWORD disposition = 0;
        const LSTATUS status = RegCreateKeyExW(root_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               last ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_CREATE_SUB_KEY, nullptr,
                                               level.Put(), &disposition);
        if (status != ERROR_SUCCESS) return status;
        if (disposition == REG_CREATED_NEW_KEY) created_.push_back(path);
        if (last) {
            opened = std::move(level);
            return ERROR_SUCCESS;
        }
    }
}

LSTATUS RegistryTransaction::SetString(const std::wstring& key, const wchar_t* name, const std::wstring& data) {
    RegistryKey opened;
    const LSTATUS status = CreatePath(key, opened);
    if (status != ERROR_SUCCESS) return status;
    // Saved before the write, since afterwards the old data would be gone.
    replaced_.push_back(ReadPrior(opened.Get(), key, name));
    // REG_SZ data is counted in bytes with its terminator: "ab" gives (2 + 1) * 2 = 6.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(opened.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
}

}  // namespace qualden::com
