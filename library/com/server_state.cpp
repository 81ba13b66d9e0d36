#include "com/server_state.h"

namespace qualden::com {

std::wstring ServerState::ModulePath() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(Module(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A full buffer may mean a truncated path: try again with more room.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace qualden::com
