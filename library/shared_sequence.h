#pragma once

#include <atomic>
#include <cstdint>

namespace qualden {

// The position of the process's one letter sequence. It lives in a small
// section named after the process, made at the first call and never closed,
// so that every copy of the library loaded into the process, now or after an
// unload, continues the same sequence, and a new process starts afresh;
// loading the library however often keeps one handle and one view of it.
// When the section cannot be made or used, or holds something else, a
// position of this copy's own serves instead.
std::atomic<std::uint64_t>& SequencePosition() noexcept;

}  // namespace qualden
