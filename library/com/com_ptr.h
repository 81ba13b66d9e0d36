#pragma once
// Owns one reference to a COM interface.

#include <utility>

#include <unknwn.h>

namespace qualden::com {

template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    // Takes over a reference the caller already holds.
    static ComPtr Adopt(T* raw) noexcept {
        ComPtr owned;
        owned.raw_ = raw;
        return owned;
    }
    ComPtr(const ComPtr& other) noexcept : raw_(other.raw_) {
        if (raw_) raw_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() noexcept {
        if (T* old = std::exchange(raw_, nullptr)) old->Release();
    }
    // For out-parameters: releases what is held and hands out the slot.
    T** Put() noexcept {
        Reset();
        return &raw_;
    }
    T* Get() const noexcept { return raw_; }
    T* operator->() const noexcept { return raw_; }
    explicit operator bool() const noexcept { return raw_ != nullptr; }

    // Hands a new reference to an out-parameter.
    void CopyTo(T** out) const noexcept {
        if (raw_) raw_->AddRef();
        *out = raw_;
    }

private:
    T* raw_ = nullptr;
};

}  // namespace qualden::com
