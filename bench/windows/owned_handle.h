#pragma once
// A kernel handle that closes itself.

#include <memory>

#include <windows.h>

namespace bench {

struct HandleClose {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using OwnedHandle = std::unique_ptr<void, HandleClose>;

}  // namespace bench
