/*
 * Holds one registry key handle and closes it on destruction; moving empties the source, so the
 * handle is closed once.
 */
#pragma once
// Owns an open registry key.

#include <utility>

#include <windows.h>

namespace qualden::com {

class RegistryKey {
public:
    RegistryKey() noexcept = default;
    explicit RegistryKey(HKEY key) noexcept : key_(key) {}
    RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    RegistryKey& operator=(RegistryKey other) noexcept {
        std::swap(key_, other.key_);
        return *this;
    }
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }

    // Closes the key already held before lending the slot, so an open call can write its result
    // there without leaking the old handle.
    HKEY* Put() noexcept {
        *this = RegistryKey();
        return &key_;
    }
    HKEY Get() const noexcept { return key_; }
    explicit operator bool() const noexcept { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

}  // namespace qualden::com
