#pragma once
// The library-wide state of the component server: the module it lives in and
// how many of its objects and server locks are alive. Objects are created and
// released on any thread, hence atomics.

#include <atomic>
#include <string>

#include <windows.h>

namespace qualden::com {

class ServerState {
public:
    void Attach(HMODULE module) noexcept { module_.store(module); }
    HMODULE Module() const noexcept { return module_.load(); }
    // The full path of the library file, as the loader found it.
    std::wstring ModulePath() const;

    void ObjectCreated() noexcept { ++objects_; }
    void ObjectDestroyed() noexcept { --objects_; }
    void Lock() noexcept { ++locks_; }
    // An unlock without a lock is ignored, so it cannot keep the library loaded.
    void Unlock() noexcept {
        long held = locks_.load();
        while (held > 0 && !locks_.compare_exchange_weak(held, held - 1)) {
        }
    }
    bool Idle() const noexcept { return objects_.load() == 0 && locks_.load() == 0; }

private:
    std::atomic<HMODULE> module_{nullptr};
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

}  // namespace qualden::com
