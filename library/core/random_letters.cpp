#include "random_letters.h"

#include "checked_math.h"
#include "letter_fill.h"

namespace qualden {

RandomSource& LibraryRandomSource() noexcept {
    static RandomSource source;
    return source;
}

std::vector<std::uint8_t> RandomLetters(std::int32_t n, RandomSource& source) {
    const std::int32_t upperBound = CheckedSub(n, 1);
    if (upperBound < 0) throw RunTimeError(ErrorKind::IndexOutOfRange);
    std::vector<std::uint8_t> letters(static_cast<std::size_t>(n));
    FillLetters(letters, source);
    return letters;
}

}  // namespace qualden
