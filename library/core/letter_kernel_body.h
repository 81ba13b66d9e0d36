#pragma once
// The loop every level's kernel shares, over a `Block` of that level:
//   Block::kWidth                  draws per block (16 or 32)
//   Block::kDrawAhead              whether a block is drawn while the one
//                                  before it is stored (for the vector levels)
//   Block::Span span(high)         what the blocks whose counters have the
//                                  high half `high` share
//   span.Draw(first) -> Drawn      hashes counters first .. first + kWidth - 1,
//                                  for a `first` that is a multiple of kWidth
//   Drawn::mask                    bit i set when draw i stands for a letter
//   Block::Store(drawn, mask, out) writes the letters of the set bits of
//                                  mask to out, in order, and returns their
//                                  number; may store up to kWidth bytes.
// Included only by the kernel files, each of which compiles it for its own
// instruction set inside an unnamed namespace, so that no inline function
// built for a wider level can stand in for another level's (what they use of
// RandomSource is always inlined for the same reason).

#include <cstdint>
#include <cstring>

#include "letter_kernels.h"
#include "random_source.h"

namespace {

// Branch-free store-and-advance of the bytes whose mask bit is set.
template <std::size_t Width>
inline std::size_t StoreEach(const std::uint8_t (&values)[Width], std::uint32_t mask, std::uint8_t* out) noexcept {
    std::size_t stored = 0;
    for (std::size_t i = 0; i < Width; ++i) {
        out[stored] = values[i];
        stored += (mask >> i) & 1u;
    }
    return stored;
}

// The counters of one span of draws: consecutive 32-bit counters with one
// high half, before the draw limit and the low word's wrap (where the high
// word's offset changes).
struct CounterSpan {
    std::uint32_t first;  // the counter of the span's first draw
    std::uint32_t draws;  // 1 .. 65536
};

inline CounterSpan SpanAt(std::uint64_t at, std::uint64_t drawsLeft) noexcept {
    const auto low = static_cast<std::uint32_t>(at);
    const std::uint32_t first = low + qualden::RandomSource::HighWordOffset(at);
    std::uint64_t draws = 0x10000u - (first & 0xFFFFu);
    if (drawsLeft < draws) draws = drawsLeft;
    if ((std::uint64_t{1} << 32) - low < draws) draws = (std::uint64_t{1} << 32) - low;
    return {first, static_cast<std::uint32_t>(draws)};
}

template <class Block>
qualden::FillResult FillWith(std::uint64_t position, std::uint64_t limit, std::uint8_t* out,
                             std::size_t count) noexcept {
    constexpr std::uint32_t kWidth = Block::kWidth;
    std::uint8_t* next = out;
    std::uint8_t* const outEnd = out + count;
    std::uint64_t used = 0;
    while (next != outEnd && used < limit) {
        const CounterSpan counters = SpanAt(position + used, limit - used);
        const typename Block::Span span(counters.first >> 16);
        const std::uint32_t end = counters.first + counters.draws;  // may wrap to 0
        std::uint32_t first = counters.first;
        while (first != end && next != outEnd) {
            const std::uint32_t skip = first % kWidth;
            const std::uint32_t left = end - first;
            const auto room = static_cast<std::size_t>(outEnd - next);
            if (skip == 0 && left >= kWidth && room >= kWidth) {
                // Whole blocks, as many as the span holds and as stay inside
                // out[0, count) however many letters each gives, so that the
                // loop has one bound; the next turn goes on from where it ends.
                const std::uint32_t blocks =
                    left / kWidth < room / kWidth ? left / kWidth : static_cast<std::uint32_t>(room / kWidth);
                const std::uint32_t stop = first + blocks * kWidth;  // may wrap to 0
                if constexpr (Block::kDrawAhead) {
                    // Two blocks a turn, each drawn a block or more ahead of
                    // its store, so that hashes overlap the compaction before
                    // them. The counter passes through an empty asm at the end
                    // of each turn: otherwise the compiler trades it for a
                    // count of the blocks left, and the 32-bit build keeps
                    // both on the stack.
                    auto drawn = span.Draw(first);
                    while (stop - first >= 2 * kWidth) {
                        const auto second = span.Draw(first + kWidth);
                        next += Block::Store(drawn, drawn.mask, next);
                        drawn = span.Draw(first + 2 * kWidth);
                        next += Block::Store(second, second.mask, next);
                        first += 2 * kWidth;
                        __asm__("" : "+r"(first));
                    }
                    if (first != stop) {
                        next += Block::Store(drawn, drawn.mask, next);
                        first += kWidth;
                    }
                } else {
                    do {
                        const auto drawn = span.Draw(first);
                        next += Block::Store(drawn, drawn.mask, next);
                        first += kWidth;
                    } while (first != stop);
                }
                continue;
            }

            // Part of one block: its draws [skip, stop). Staged on the stack
            // unless a whole block's stores fit, and cut at the draw that
            // gives the last letter wanted.
            const std::uint32_t stop = kWidth - skip < left ? kWidth : skip + left;
            const auto drawn = span.Draw(first - skip);
            std::uint32_t valid = drawn.mask >> skip << skip;
            if (stop < kWidth) valid &= (std::uint32_t{1} << stop) - 1;
            if (room >= kWidth) {
                next += Block::Store(drawn, valid, next);
                first += stop - skip;
                continue;
            }
            alignas(32) std::uint8_t staged[kWidth];
            const std::size_t got = Block::Store(drawn, valid, staged);
            if (got >= room) {
                std::uint32_t rest = valid;
                for (std::size_t dropped = 1; dropped < room; ++dropped) rest &= rest - 1;
                std::memcpy(next, staged, room);
                next = outEnd;
                first += static_cast<std::uint32_t>(__builtin_ctz(rest)) + 1 - skip;
                break;
            }
            std::memcpy(next, staged, got);
            next += got;
            first += stop - skip;
        }
        used += first - counters.first;
    }
    return {static_cast<std::size_t>(next - out), used};
}

}  // namespace
