#include "plain_letters.h"

#include <cstring>
#include <random>

#include "baseline_letters.h"

namespace bench {

std::int32_t WINAPI PlainReturnStr(std::int32_t count, char** textRef) {
    static std::mt19937 engine;  // one sequence across calls, as the library's
    const auto letters = BaselineLetters(count, engine);
    std::memcpy(*textRef, letters.data(), letters.size());
    return static_cast<std::int32_t>(letters.size());
}

}  // namespace bench
