#pragma once
// The loop every level's kernel shares, over a `Block` of that level:
//   Block::kWidth                  draws per block (16 or 32)
//   Block::kDrawAhead              whether a block is drawn while the one
//                                  before it is stored (for the vector levels)
//   Block::Draw(base) -> Drawn     hashes counters base .. base + kWidth - 1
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

template <class Block>
qualden::FillResult FillWith(std::uint64_t position, std::uint64_t limit, std::uint8_t* out,
                             std::size_t count) noexcept {
    constexpr std::size_t kWidth = Block::kWidth;
    std::size_t filled = 0;
    std::uint64_t used = 0;
    while (filled < count && used < limit) {
        const std::uint64_t at = position + used;
        const auto low = static_cast<std::uint32_t>(at);
        // Draws left before the limit or before the low word wraps, where the
        // high word's offset changes.
        const std::uint64_t toWrap = (std::uint64_t{1} << 32) - low;
        std::uint64_t room = limit - used < toWrap ? limit - used : toWrap;
        std::uint32_t counter = low + qualden::RandomSource::HighWordOffset(at);

        // Whole blocks while their stores stay inside out[0, count), counted
        // in 32 bits so that the 32-bit build keeps its registers for the draws.
        const auto blocks = static_cast<std::uint32_t>((room < UINT32_MAX ? room : UINT32_MAX) / kWidth);
        std::uint32_t done = 0;
        std::uint8_t* next = out + filled;
        if (count - filled >= kWidth) {
            std::uint8_t* const lastWhole = out + (count - kWidth);
            if constexpr (Block::kDrawAhead) {
                // Each block is drawn one turn ahead of its store, so that the
                // hash of the next overlaps the compaction of this one. The
                // store is written first: then only its block is live across
                // it, which the 32-bit build's eight vector registers need.
                auto drawn = Block::Draw(counter);
                while (done < blocks && next <= lastWhole) {
                    next += Block::Store(drawn, drawn.mask, next);
                    drawn = Block::Draw(counter + kWidth);
                    counter += kWidth;
                    ++done;
                }
            } else {
                while (done < blocks && next <= lastWhole) {
                    const auto drawn = Block::Draw(counter);
                    next += Block::Store(drawn, drawn.mask, next);
                    counter += kWidth;
                    ++done;
                }
            }
        }
        filled = static_cast<std::size_t>(next - out);
        room -= std::uint64_t{done} * kWidth;
        used += std::uint64_t{done} * kWidth;
        if (filled == count || room == 0) continue;

        // The last block before the end, the limit or the wrap: staged on the
        // stack, and cut at the draw that gives the last letter wanted.
        const auto drawn = Block::Draw(counter);
        const std::uint32_t valid = room >= kWidth ? drawn.mask : drawn.mask & ((std::uint32_t{1} << room) - 1);
        alignas(32) std::uint8_t staged[kWidth];
        const std::size_t got = Block::Store(drawn, valid, staged);
        const std::size_t wanted = count - filled;
        if (got >= wanted) {
            std::uint32_t rest = valid;
            for (std::size_t skip = 1; skip < wanted; ++skip) rest &= rest - 1;
            std::memcpy(out + filled, staged, wanted);
            filled += wanted;
            used += static_cast<std::uint64_t>(__builtin_ctz(rest)) + 1;
            break;
        }
        std::memcpy(out + filled, staged, got);
        filled += got;
        used += room >= kWidth ? kWidth : room;
    }
    return {filled, used};
}

}  // namespace
