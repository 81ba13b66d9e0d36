#pragma once
// The letters' kernel for this process, within the cap a user or a test may
// set with QUALDEN_CPU_LEVEL.

#include "core/letter_kernels.h"

namespace qualden {

// The kernel of the highest level this processor runs, or of the level that
// QUALDEN_CPU_LEVEL names (plain, sse2, sse41, avx2, avx512) when that is
// lower; any other value is no cap. Read and chosen at the process's first
// draw and kept.
FillKernel CappedKernel() noexcept;

}  // namespace qualden
