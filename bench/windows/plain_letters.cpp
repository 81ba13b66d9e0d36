#include "plain_letters.h"

#include "baseline_letters.h"

namespace bench {

std::int32_t WINAPI PlainReturnStr(std::int32_t count, char** textRef) {
    static Xoshiro128 engine;  // one sequence across calls, as the library's
    CarefulLetters(count, *textRef, engine);
    return count;
}

}  // namespace bench
