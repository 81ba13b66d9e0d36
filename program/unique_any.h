#pragma once
// One owner template for every handle the program holds, and the few owners
// built from it. Each releases its resource exactly once, when it goes.

#include <utility>

#include <windows.h>
#include <oleauto.h>

namespace varnick {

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
    T release() noexcept { return std::exchange(value_, Invalid); }
    void reset(T value = Invalid) noexcept {
        const T old = std::exchange(value_, value);
        if (old != Invalid) Close(old);
    }

private:
    T value_ = Invalid;
};

inline void FreeLibraryQuietly(HMODULE module) noexcept { FreeLibrary(module); }
inline void DeleteFont(HFONT font) noexcept { DeleteObject(font); }

using unique_hmodule = unique_any<HMODULE, FreeLibraryQuietly>;
using unique_hfont = unique_any<HFONT, DeleteFont>;
using unique_bstr = unique_any<BSTR, SysFreeString>;

// A VARIANT that starts empty and is cleared by the usual variant rules.
class unique_variant {
public:
    unique_variant() noexcept { VariantInit(&value_); }
    ~unique_variant() { VariantClear(&value_); }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;

    VARIANT* get() noexcept { return &value_; }

private:
    VARIANT value_;
};

}  // namespace varnick
