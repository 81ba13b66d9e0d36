// Input: a 32-bit count, a 64-bit starting position of the source and a byte
// that picks the instruction-set level. Counts below 1 must fail without
// drawing or writing; larger ones are folded to a size that keeps runs short
// and must give the plain algorithm's letters and end position, with nothing
// stored past the count.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "letter_kernels.h"
#include "plain_letters.h"
#include "checked_letters.h"

namespace {

constexpr std::int32_t kLongest = 1 << 11;
constexpr std::uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t count = 0;
    std::uint64_t start = 0;
    std::uint8_t pick = 0;
    std::memcpy(&count, data, std::min(size, sizeof count));
    if (size > sizeof count) std::memcpy(&start, data + sizeof count, std::min(size - sizeof count, sizeof start));
    if (size > sizeof count + sizeof start) pick = data[sizeof count + sizeof start];
    if (count > kLongest) count = 1 + count % kLongest;
    auto level = qualden::kSimdLevels[pick % std::size(qualden::kSimdLevels)];
    if (!qualden::LevelSupported(level)) level = qualden::SimdLevel::Plain;

    qualden::RandomSource source(start);
    const std::size_t room = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<std::uint8_t> buffer(room + 64, kGuard);
    const auto written = qualden_test::RandomLetters(count, buffer.data(), source, qualden::KernelFor(level));
    if (!written) {
        const auto wanted = count == INT32_MIN ? qualden::ErrorKind::Overflow : qualden::ErrorKind::IndexOutOfRange;
        if (count >= 1 || written.failure().kind != wanted || source.Position() != start) std::abort();
        if (std::any_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b != kGuard; })) std::abort();
        return 0;
    }
    std::uint64_t position = start;
    const auto plain = qualden_test::PlainLetters(room, position);
    if (*written != room || !std::equal(plain.begin(), plain.end(), buffer.begin()) || source.Position() != position) {
        std::abort();
    }
    if (std::any_of(buffer.begin() + static_cast<std::ptrdiff_t>(room), buffer.end(),
                    [](std::uint8_t b) { return b != kGuard; })) {
        std::abort();
    }
    return 0;
}
