#include "random_letters.h"

#include "checked_math.h"

namespace qualden {

RandomSource& LibraryRandomSource() noexcept {
    static RandomSource source;
    return source;
}

namespace {

// Claims a block that covers the expected 125/52 draws per letter with a margin,
// so that most calls take one atomic step.
std::uint64_t BlockFor(std::size_t lettersLeft) noexcept {
    return lettersLeft + lettersLeft * 73 / 52 + 64;
}

void FillLetters(std::uint8_t* out, std::size_t count, RandomSource& source) {
    std::size_t filled = 0;
    while (filled < count) {
        const std::uint64_t block = BlockFor(count - filled);
        const std::uint64_t end = source.Claim(block) + block;
        std::uint64_t position = end - block;
        while (position < end && filled < count) {
            if (const auto letter = LetterFor(ScaledDraw(RandomSource::DrawAt(position++)))) {
                out[filled++] = letter;
            }
        }
        source.GiveBack(end, position);
    }
}

}  // namespace

std::vector<std::uint8_t> RandomLetters(std::int32_t n, RandomSource& source) {
    const std::int32_t upperBound = CheckedSub(n, 1);
    if (upperBound < 0) throw RunTimeError(ErrorKind::IndexOutOfRange);
    std::vector<std::uint8_t> letters(static_cast<std::size_t>(n));
    FillLetters(letters.data(), letters.size(), source);
    return letters;
}

}  // namespace qualden
