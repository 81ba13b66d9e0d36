#pragma once
// The owners of every handle the project's C++ code holds: one template for
// plain handles, com_ptr for COM references, unique_variant for VARIANTs.
// Each releases what it owns exactly once, when it goes.

#include <utility>

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

namespace qualden {

template <class T, auto Close, T Invalid = T{}>
class unique_any {
public:
    unique_any() noexcept = default;
    explicit unique_any(T value) noexcept : value_(value) {}
    ~unique_any() { reset(); }
    unique_any(unique_any&& other) noexcept : value_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;

    T get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Invalid; }
    // For an API that stores a new value through a pointer; drops the old one first.
    T* put() noexcept {
        reset();
        return &value_;
    }
    // For an in-out argument: the callee reads the value and may replace it.
    T* addressof() noexcept { return &value_; }
    T release() noexcept { return std::exchange(value_, Invalid); }
    void reset(T value = Invalid) noexcept {
        const T old = std::exchange(value_, value);
        if (old != Invalid) Close(old);
    }

private:
    T value_ = Invalid;
};

namespace detail {
// Wrappers, so that an owner that nobody instantiates binds nothing.
inline void CloseHandleQuietly(HANDLE handle) noexcept { CloseHandle(handle); }
inline void CloseKey(HKEY key) noexcept { RegCloseKey(key); }
inline void FreeLibraryQuietly(HMODULE module) noexcept { FreeLibrary(module); }
inline void DeleteFontObject(HFONT font) noexcept { DeleteObject(font); }
inline void FreeBstr(BSTR text) noexcept { SysFreeString(text); }
inline void UnmapViewQuietly(void* view) noexcept { UnmapViewOfFile(view); }
}  // namespace detail

using unique_handle = unique_any<HANDLE, detail::CloseHandleQuietly>;
using unique_hkey = unique_any<HKEY, detail::CloseKey>;
using unique_hmodule = unique_any<HMODULE, detail::FreeLibraryQuietly>;
using unique_hfont = unique_any<HFONT, detail::DeleteFontObject>;
using unique_bstr = unique_any<BSTR, detail::FreeBstr>;
using unique_view = unique_any<void*, detail::UnmapViewQuietly>;  // a mapped view of a section

// A VARIANT that starts empty and is cleared by the usual variant rules.
class unique_variant {
public:
    unique_variant() noexcept { VariantInit(&value_); }
    ~unique_variant() { VariantClear(&value_); }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;

    VARIANT* get() noexcept { return &value_; }
    VARIANT* operator->() noexcept { return &value_; }

private:
    VARIANT value_;
};

// One reference to a COM interface: copying adds a reference.
template <class T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    // Shares `raw`: adds a reference of its own.
    explicit com_ptr(T* raw) noexcept : raw_(raw) {
        if (raw_) raw_->AddRef();
    }
    com_ptr(const com_ptr& other) noexcept : com_ptr(other.raw_) {}
    com_ptr(com_ptr&& other) noexcept : raw_(other.release()) {}
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~com_ptr() { reset(); }

    T* get() const noexcept { return raw_; }
    T* operator->() const noexcept { return raw_; }
    explicit operator bool() const noexcept { return raw_ != nullptr; }
    // For out-parameters: releases what is held and hands out the slot.
    T** put() noexcept {
        reset();
        return &raw_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    T* release() noexcept { return std::exchange(raw_, nullptr); }
    void reset() noexcept {
        if (T* old = release()) old->Release();
    }

private:
    T* raw_ = nullptr;
};

}  // namespace qualden
