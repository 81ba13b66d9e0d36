#pragma once
// Writes registry values below one root and remembers what was there before:
// every key it had to create and every value it replaced, so that a
// registration that fails half-way can put the registry back as it was.

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "com/registry_key.h"

namespace qualden::com {

class RegistryTransaction {
public:
    explicit RegistryTransaction(HKEY root) noexcept : root_(root) {}
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;
    // Rolls back unless committed.
    ~RegistryTransaction();

    // Sets a string value (name null: the key's default value), creating the
    // key and any missing parents. Returns the registry's status.
    LSTATUS SetString(const std::wstring& key, const wchar_t* name, const std::wstring& data);

    void Commit() noexcept {
        replaced_.clear();
        created_.clear();
    }

private:
    LSTATUS CreatePath(const std::wstring& key, RegistryKey& opened);

    struct PriorValue {
        std::wstring key;
        std::optional<std::wstring> name;  // empty: the default value
        bool existed = false;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    static PriorValue ReadPrior(HKEY key, const std::wstring& path, const wchar_t* name);
    void Rollback() noexcept;

    HKEY root_;
    std::vector<PriorValue> replaced_;   // in writing order
    std::vector<std::wstring> created_;  // in creation order, parents first
};

}  // namespace qualden::com
