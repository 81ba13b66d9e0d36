// Input: a 32-bit count and a 64-bit starting position of the source. Counts
// below 1 must raise without drawing; larger ones are folded to a size that
// keeps runs short and must give the plain algorithm's letters and end position.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plain_letters.h"
#include "random_letters.h"
#include "run_time_error.h"

namespace {

constexpr std::int32_t kLongest = 1 << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t count = 0;
    std::uint64_t start = 0;
    std::memcpy(&count, data, size < sizeof count ? size : sizeof count);
    if (size > sizeof count) std::memcpy(&start, data + sizeof count, std::min(size - sizeof count, sizeof start));
    if (count > kLongest) count = 1 + count % kLongest;

    qualden::RandomSource source(start);
    try {
        const auto letters = qualden::RandomLetters(count, source);
        std::uint64_t position = start;
        if (count < 1 || letters != qualden_test::PlainLetters(static_cast<std::size_t>(count), position) ||
            source.Position() != position) {
            std::abort();
        }
    } catch (const qualden::RunTimeError& error) {
        const auto wanted = count == INT32_MIN ? qualden::ErrorKind::Overflow : qualden::ErrorKind::IndexOutOfRange;
        if (count >= 1 || error.kind() != wanted || source.Position() != start) std::abort();
    }
    return 0;
}
