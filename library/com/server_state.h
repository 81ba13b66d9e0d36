#pragma once
// The library-wide state of the component server: the module it lives in and
// its path, how many of its objects and server locks are alive, and the type
// information all objects share. Objects are created and released on any
// thread and in any apartment, hence atomics and a one-time load.

#include <atomic>

#include <windows.h>
#include <oaidl.h>

namespace qualden::com {

struct ServerDescription;
struct ClassDescription;

// A class's default interface as its objects answer IDispatch with it:
// `dispatch` is what GetTypeInfo hands out, `vtable` the dual interface's
// vtable half, which DispInvoke needs. Owned by the state, shared by all objects.
struct DispatchTypes {
    ITypeInfo* dispatch = nullptr;
    ITypeInfo* vtable = nullptr;
};

class ServerState {
public:
    static constexpr std::size_t kMaxClasses = 4;
    // The longest path a file can have, in characters with the terminator.
    static constexpr DWORD kPathChars = 32768;

    void Attach(HMODULE module) noexcept { module_ = module; }
    HMODULE Module() const noexcept { return module_; }
    // The full path of the library file as the loader found it, into `path`
    // of kPathChars; S_OK or the failure.
    HRESULT ModulePath(wchar_t* path) const noexcept;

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

    // The type library embedded in the library file, loaded from the file
    // itself (registered or not) at the first call from any thread, and kept.
    // The pointer stays owned by the state.
    HRESULT TypeLibrary(const ServerDescription& server, ITypeLib** library) noexcept;
    // The shared type information of `entry`, one of server.classes.
    HRESULT TypesOf(const ServerDescription& server, const ClassDescription& entry,
                    const DispatchTypes** types) noexcept;
    // On a real unload only: at process exit oleaut32 may already be gone.
    void ReleaseTypes() noexcept;

private:
    static BOOL CALLBACK LoadTypes(INIT_ONCE* once, void* parameter, void** context) noexcept;

    HMODULE module_ = nullptr;
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};

    INIT_ONCE typesLoaded_ = INIT_ONCE_STATIC_INIT;
    ITypeLib* library_ = nullptr;
    DispatchTypes types_[kMaxClasses];
};

}  // namespace qualden::com
