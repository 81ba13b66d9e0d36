#include "letter_level_cap.h"

#include <windows.h>

namespace qualden {

namespace {

// The system's own copy of the environment, which a SetEnvironmentVariable
// after the C run-time started still reaches, unlike the run-time's copy.
// The caller's last error stays as it was: a missing variable would set it.
std::optional<SimdLevel> LevelCapOfThisProcess() noexcept {
    const DWORD lastError = GetLastError();
    wchar_t value[8];
    const DWORD length = GetEnvironmentVariableW(L"QUALDEN_CPU_LEVEL", value, static_cast<DWORD>(std::size(value)));
    SetLastError(lastError);
    // 0 when it is missing or empty, the size it needs when it is too long.
    if (length == 0 || length >= std::size(value)) return std::nullopt;
    return LevelNamed({value, length});
}

}  // namespace

FillKernel CappedKernel() noexcept { return ChosenKernel(LevelCapOfThisProcess); }

}  // namespace qualden
