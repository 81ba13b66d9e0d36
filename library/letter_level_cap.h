#pragma once
// The letters' kernel for this process, within the cap a user or a test may
// set with QUALDEN_CPU_LEVEL.

#include <optional>

#include "core/letter_kernels.h"
#include "core/simd_level.h"

namespace qualden {

// The level QUALDEN_CPU_LEVEL names, read from the system's own copy of the
// environment, which a SetEnvironmentVariable after the C run-time started
// still reaches, unlike the run-time's copy; none when it is missing or
// names no level. The caller's last error stays as it was.
std::optional<SimdLevel> LevelCapOfThisProcess() noexcept;

// The kernel of the highest level this processor runs, or of the level that
// QUALDEN_CPU_LEVEL names (plain, sse2, sse41, avx2, avx512) when that is
// lower; any other value is no cap. Read and chosen at the process's first
// draw and kept.
FillKernel CappedKernel() noexcept;

}  // namespace qualden
