#pragma once
// System functions bound by library and function name at their first use, so
// that loading Qualden.dll maps nothing beyond kernel32 and the C runtime:
// user32 comes in with the first box, oleaut32 and advapi32 with the first
// component entry. kernel32's lstrlenA is bound at first use too, though
// kernel32 itself is imported: the library documents it among the functions
// it binds by name, which raise QUALDEN_E_SYSTEM_FUNCTION when they cannot be.

#include <atomic>

#include <windows.h>

namespace qualden {

// A system DLL, loaded from the system folder only, once, and kept.
class SystemLibrary {
public:
    explicit constexpr SystemLibrary(const wchar_t* name) noexcept : name_(name) {}
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Null, with the thread's last error set, when it cannot be loaded.
    HMODULE Get() noexcept {
        HMODULE module = module_.load(std::memory_order_acquire);
        if (module != nullptr) return module;
        module = LoadLibraryExW(name_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) return nullptr;
        // A thread that lost the race drops its extra reference.
        HMODULE expected = nullptr;
        if (!module_.compare_exchange_strong(expected, module, std::memory_order_acq_rel)) {
            FreeLibrary(module);
            module = expected;
        }
        return module;
    }

private:
    const wchar_t* name_;
    std::atomic<HMODULE> module_{nullptr};
};

inline SystemLibrary kernel32{L"kernel32.dll"};
inline SystemLibrary user32{L"user32.dll"};
inline SystemLibrary oleaut32{L"oleaut32.dll"};
inline SystemLibrary advapi32{L"advapi32.dll"};

// One function of a SystemLibrary, typed as the SDK declares it:
//   inline SystemFunction<decltype(MessageBoxW)> messageBoxW{user32, "MessageBoxW"};
template <class Signature>
class SystemFunction;

template <class Result, class... Args>
class SystemFunction<Result WINAPI(Args...)> {
public:
    using Pointer = Result(WINAPI*)(Args...);

    constexpr SystemFunction(SystemLibrary& library, const char* name) noexcept : library_(library), name_(name) {}
    SystemFunction(const SystemFunction&) = delete;
    SystemFunction& operator=(const SystemFunction&) = delete;

    // Null, with the thread's last error set, when it cannot be bound.
    Pointer Get() noexcept {
        Pointer address = address_.load(std::memory_order_acquire);
        if (address != nullptr) return address;
        const HMODULE module = library_.Get();
        if (module == nullptr) return nullptr;
        const FARPROC found = GetProcAddress(module, name_);
        if (found == nullptr) return nullptr;
        address = reinterpret_cast<Pointer>(reinterpret_cast<void*>(found));
        address_.store(address, std::memory_order_release);
        return address;
    }

private:
    SystemLibrary& library_;
    const char* name_;
    std::atomic<Pointer> address_{nullptr};
};

}  // namespace qualden
