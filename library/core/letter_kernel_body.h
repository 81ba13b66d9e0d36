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
    std::size_t filled = 0;
    std::uint64_t used = 0;
    while (filled < count && used < limit) {
        const CounterSpan counters = SpanAt(position + used, limit - used);
        const typename Block::Span span(counters.first >> 16);
        std::uint8_t* next = out + filled;

        const std::uint32_t skip = counters.first % kWidth;
        if (skip == 0 && counters.draws >= kWidth && count - filled >= kWidth) {
            // Whole blocks while their stores stay inside out[0, count). The
            // count of blocks is kept apart from the counter, so that in the
            // 32-bit build the counter, which the draws need, keeps its
            // register and the count is what goes to the stack.
            std::uint8_t* const lastWhole = out + (count - kWidth);
            const std::uint32_t blocks = counters.draws / kWidth;
            std::uint32_t done = 0;
            std::uint32_t first = counters.first;
            if constexpr (Block::kDrawAhead) {
                // Each block is drawn one turn ahead of its store, so that the
                // hash of the next overlaps the compaction of this one. The
                // store is written first: then only its block is live across
                // it, which the 32-bit build's eight vector registers need.
                auto drawn = span.Draw(first);
                while (done < blocks && next <= lastWhole) {
                    next += Block::Store(drawn, drawn.mask, next);
                    first += kWidth;
                    drawn = span.Draw(first);
                    ++done;
                }
            } else {
                while (done < blocks && next <= lastWhole) {
                    const auto drawn = span.Draw(first);
                    next += Block::Store(drawn, drawn.mask, next);
                    first += kWidth;
                    ++done;
                }
            }
            filled = static_cast<std::size_t>(next - out);
            used += std::uint64_t{done} * kWidth;
            continue;
        }

        // Part of one block: the draws [skip, end) of the block that holds
        // the span's first counter. Staged on the stack unless a whole
        // block's stores fit, and cut at the draw that gives the last letter
        // wanted.
        const std::uint32_t end = kWidth - skip < counters.draws ? kWidth : skip + counters.draws;
        const auto drawn = span.Draw(counters.first - skip);
        std::uint32_t valid = drawn.mask >> skip << skip;
        if (end < kWidth) valid &= (std::uint32_t{1} << end) - 1;
        const std::size_t wanted = count - filled;
        if (wanted >= kWidth) {
            filled += Block::Store(drawn, valid, next);
            used += end - skip;
            continue;
        }
        alignas(32) std::uint8_t staged[kWidth];
        const std::size_t got = Block::Store(drawn, valid, staged);
        if (got >= wanted) {
            std::uint32_t rest = valid;
            for (std::size_t dropped = 1; dropped < wanted; ++dropped) rest &= rest - 1;
            std::memcpy(next, staged, wanted);
            filled += wanted;
            used += static_cast<std::uint32_t>(__builtin_ctz(rest)) + 1 - skip;
            break;
        }
        std::memcpy(next, staged, got);
        filled += got;
        used += end - skip;
    }
    return {filled, used};
}

}  // namespace
