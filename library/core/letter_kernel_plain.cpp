// The level without vector registers: one word at a time, staged in an array.
#include "letter_kernel_body.h"
#include "letter_rule.h"

namespace {

struct PlainBlock {
    static constexpr std::size_t kWidth = 16;
    // Scalar draws overlap without help; drawing ahead would only double the code.
    static constexpr bool kDrawAhead = false;
    struct Drawn {
        std::uint8_t values[kWidth];
        std::uint32_t mask;
    };

    // Nothing the blocks of a span could share that the compiler does not.
    struct Span {
        explicit Span(std::uint32_t /*high*/) noexcept {}
        static Drawn Draw(std::uint32_t first) noexcept {
            Drawn drawn{};
            drawn.mask = 0;
            for (std::size_t i = 0; i < kWidth; ++i) {
                const std::uint32_t hashed = qualden::RandomSource::Mix(first + static_cast<std::uint32_t>(i));
                const std::uint32_t value = qualden::ScaledDraw(hashed >> (32 - qualden::RandomSource::kBits));
                drawn.values[i] = static_cast<std::uint8_t>(value);
                drawn.mask |= std::uint32_t{qualden::IsLetterValue(value)} << i;
            }
            return drawn;
        }
    };

    static std::size_t Store(const Drawn& drawn, std::uint32_t mask, std::uint8_t* out) noexcept {
        return StoreEach(drawn.values, mask, out);
    }
};

}  // namespace

namespace qualden::kernels {

FillResult FillPlain(std::uint64_t position, std::uint64_t limit, std::uint8_t* out, std::size_t count) noexcept {
    return FillWith<PlainBlock>(position, limit, out, count);
}

}  // namespace qualden::kernels
