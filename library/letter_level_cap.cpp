#include "letter_level_cap.h"

#include <windows.h>

namespace qualden {

std::optional<SimdLevel> LevelCapOfThisProcess() noexcept {
    // A missing variable would set the last error.
    const DWORD lastError = GetLastError();
    wchar_t value[8];
    const DWORD length = GetEnvironmentVariableW(L"QUALDEN_CPU_LEVEL", value, static_cast<DWORD>(std::size(value)));
    SetLastError(lastError);
    // 0 when it is missing or empty, the size it needs when it is too long.
    if (length == 0 || length >= std::size(value)) return std::nullopt;
    return LevelNamed({value, length});
}

FillKernel CappedKernel() noexcept { return ChosenKernel(LevelCapOfThisProcess); }

}  // namespace qualden
