#pragma once
// The loop every level's kernel shares, over a `Block` of that level:
//   Block::kWidth                  draws per block (16, 32 or 64)
//   Block::kDrawAhead              whether a block is drawn while the one
//                                  before it is stored (for the vector levels)
//   Block::Span span(high)         what the blocks whose counters have the
//                                  high half `high` share
//   span.Draw(first) -> Drawn      hashes counters first .. first + kWidth - 1,
//                                  for a `first` that is a multiple of kWidth
//   Drawn::mask                    bit i set when draw i stands for a letter,
//                                  a BlockMask<kWidth>
//   Block::Store(drawn, mask, out) writes the letters of the set bits of
//                                  mask to out, in order, and returns their
//                                  number; may store up to kWidth bytes.
//   Block::StoreLast(drawn, mask, out, room)   optional: the same for a block
//                                  whose letters may not fit in `room` bytes,
//                                  storing nothing at or past out + room, as
//                                  LastBlock says; without it such a block is
//                                  stored on the stack and copied.
// Included only by the kernel files, each of which compiles it for its own
// instruction set inside an unnamed namespace, so that no inline function
// built for a wider level can stand in for another level's (what they use of
// RandomSource is always inlined for the same reason).

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "letter_kernels.h"
#include "random_source.h"

namespace {

// One bit per draw of a block.
template <std::size_t Width>
using BlockMask = std::conditional_t<(Width > 32), std::uint64_t, std::uint32_t>;

// The first multiply of the hash, split between a span's blocks and the
// draws within them. The hash begins with c ^ high for counter c. For a
// block's first counter f, a multiple of Width, and draw r of the block that
// is (f ^ high & ~(Width - 1)) + (r ^ high & (Width - 1)), and the multiply
// distributes over the sum: one scalar product a block, added to a product a
// draw that the span works out once, in the layout of its registers.
template <std::uint32_t Width>
class FirstProducts {
public:
    explicit FirstProducts(std::uint32_t high) noexcept : highBits_(high & ~kInBlock), inBlock_(high & kInBlock) {}

    // The block's part, for its first counter `first`.
    std::uint32_t OfBlock(std::uint32_t first) const noexcept {
        return (first ^ highBits_) * qualden::RandomSource::kFirstMultiplier;
    }
    // What draw r of a block is xored with before its part is multiplied by
    // RandomSource::kFirstMultiplier.
    std::uint32_t DrawXor() const noexcept { return inBlock_; }

private:
    static constexpr std::uint32_t kInBlock = Width - 1;
    std::uint32_t highBits_;
    std::uint32_t inBlock_;
};

// Branch-free store-and-advance of the bytes whose mask bit is set.
template <std::size_t Width>
inline std::size_t StoreEach(const std::uint8_t (&values)[Width], BlockMask<Width> mask, std::uint8_t* out) noexcept {
    std::size_t stored = 0;
    for (std::size_t i = 0; i < Width; ++i) {
        out[stored] = values[i];
        stored += (mask >> i) & 1u;
    }
    return stored;
}

// What the last block of a call stored: its letters, and when they filled
// the room, one past the draw that gave the last of them (else kWidth, as
// every draw of the block was used).
struct LastBlock {
    std::size_t letters;
    std::uint32_t end;
};

// The counters of one span of draws: consecutive 32-bit counters with one
// high half, before the draw limit and the low word's wrap (where the high
// word's offset changes).
struct CounterSpan {
    std::uint32_t first;  // the counter of the span's first draw
    std::uint32_t draws;  // 1 .. 65536
};

[[gnu::always_inline]] inline CounterSpan SpanAt(std::uint64_t at, std::uint64_t drawsLeft) noexcept {
    const auto low = static_cast<std::uint32_t>(at);
    const std::uint32_t first = low + qualden::RandomSource::HighWordOffset(at);
    std::uint64_t draws = 0x10000u - (first & 0xFFFFu);
    if (drawsLeft < draws) draws = drawsLeft;
    if ((std::uint64_t{1} << 32) - low < draws) draws = (std::uint64_t{1} << 32) - low;
    return {first, static_cast<std::uint32_t>(draws)};
}

// Whole blocks from `first` up to `stop`, both multiples of kWidth within
// one span, into `next`, which has room for a whole block's stores at each;
// returns where the letters end.
template <class Block>
[[gnu::always_inline]] inline std::uint8_t* StoreWholeBlocks(const typename Block::Span& span, std::uint32_t first,
                                                             std::uint32_t stop, std::uint8_t* next) noexcept {
    constexpr std::uint32_t kWidth = Block::kWidth;
    if constexpr (Block::kDrawAhead) {
        // Each block is drawn while the one before it is stored, so that its
        // hashes overlap that compaction. One block a turn: two, with one
        // more block's values live, made the 32-bit build's eight vector
        // registers spill. The counter passes through an empty asm at the
        // end of each turn: otherwise the compiler trades it for a count of
        // the blocks left, and the 32-bit build keeps both on the stack.
        auto drawn = span.Draw(first);
        for (first += kWidth; first != stop; first += kWidth) {
            const auto ahead = span.Draw(first);
            next += Block::Store(drawn, drawn.mask, next);
            drawn = ahead;
            __asm__("" : "+r"(first));
        }
        next += Block::Store(drawn, drawn.mask, next);
    } else {
        do {
            const auto drawn = span.Draw(first);
            next += Block::Store(drawn, drawn.mask, next);
            first += kWidth;
        } while (first != stop);
    }
    return next;
}

// The last block of a call, for the levels without a tail of their own:
// staged on the stack and copied up to `room` letters.
template <class Block, class Mask>
[[gnu::always_inline]] inline LastBlock StoreStaged(const typename Block::Drawn& drawn, Mask mask, std::uint8_t* out,
                                                    std::size_t room) noexcept {
    alignas(32) std::uint8_t staged[Block::kWidth];
    const std::size_t got = Block::Store(drawn, mask, staged);
    if (got < room) {
        std::memcpy(out, staged, got);
        return {got, Block::kWidth};
    }
    Mask rest = mask;
    for (std::size_t dropped = 1; dropped < room; ++dropped) rest &= rest - 1;
    std::memcpy(out, staged, room);
    return {room, static_cast<std::uint32_t>(__builtin_ctzll(rest)) + 1};
}

template <class Block>
concept HasLastStore = requires(const typename Block::Drawn& drawn, std::uint8_t* out) {
    { Block::StoreLast(drawn, drawn.mask, out, std::size_t{}) } -> std::same_as<LastBlock>;
};

// Where a part of a block left the fill: the letters' end, and the draws it used.
struct Part {
    std::uint8_t* next;
    std::uint32_t draws;
};

// Part of one block, its draws from `first` (skip = first % kWidth of them
// into the block) through the next `left` or to the block's end, cut at the
// draw that gives the last letter wanted when they do not fit in `room` bytes.
template <class Block>
[[gnu::always_inline]] inline Part StorePartBlock(const typename Block::Span& span, std::uint32_t first,
                                                  std::uint32_t left, std::uint8_t* next, std::size_t room) noexcept {
    constexpr std::uint32_t kWidth = Block::kWidth;
    using Mask = BlockMask<kWidth>;
    const std::uint32_t skip = first % kWidth;
    const std::uint32_t stop = kWidth - skip < left ? kWidth : skip + left;
    const auto drawn = span.Draw(first - skip);
    Mask valid = drawn.mask >> skip << skip;
    if (stop < kWidth) valid &= (Mask{1} << stop) - 1;
    if (room >= kWidth) return {next + Block::Store(drawn, valid, next), stop - skip};
    const LastBlock last = [&] {
        if constexpr (HasLastStore<Block>) {
            return Block::StoreLast(drawn, valid, next, room);
        } else {
            return StoreStaged<Block>(drawn, valid, next, room);
        }
    }();
    return {next + last.letters, (last.end < stop ? last.end : stop) - skip};
}

// The letters of one span's draws into out, from `next` up to `outEnd`;
// returns the draws used and moves `next` past the letters.
template <class Block>
[[gnu::always_inline]] inline std::uint32_t FillSpan(CounterSpan counters, std::uint8_t*& next,
                                                     std::uint8_t* const outEnd) noexcept {
    constexpr std::uint32_t kWidth = Block::kWidth;
    const typename Block::Span span(counters.first >> 16);
    const std::uint32_t end = counters.first + counters.draws;  // may wrap to 0
    std::uint32_t first = counters.first;
    while (first != end && next != outEnd) {
        const std::uint32_t left = end - first;
        const auto room = static_cast<std::size_t>(outEnd - next);
        if (first % kWidth == 0 && left >= kWidth && room >= kWidth) {
            // Whole blocks, as many as the span holds and as stay inside
            // out[0, count) however many letters each gives, so that the
            // loop has one bound; the next turn goes on from where it ends.
            const std::uint32_t blocks =
                left / kWidth < room / kWidth ? left / kWidth : static_cast<std::uint32_t>(room / kWidth);
            next = StoreWholeBlocks<Block>(span, first, first + blocks * kWidth, next);
            first += blocks * kWidth;
            continue;
        }
        const Part part = StorePartBlock<Block>(span, first, left, next, room);
        next = part.next;
        first += part.draws;
    }
    return first - counters.first;
}

template <class Block>
qualden::FillResult FillWith(std::uint64_t position, std::uint64_t limit, std::uint8_t* out,
                             std::size_t count) noexcept {
    std::uint8_t* next = out;
    std::uint8_t* const outEnd = out + count;
    std::uint64_t used = 0;
    while (next != outEnd && used < limit) used += FillSpan<Block>(SpanAt(position + used, limit - used), next, outEnd);
    return {static_cast<std::size_t>(next - out), used};
}

}  // namespace
