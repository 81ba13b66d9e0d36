// CallCatching, which the program and these tests lean on to see what the
// library raises: codes its filter refuses go on to an outer guard, nested
// guards give the outer one back, and the chain is whole afterwards.
#include <windows.h>

#include "qualden_codes.h"
#include "seh_call.h"
#include "wine_test.h"

namespace {

constexpr DWORD kFirst = QUALDEN_E_OVERFLOW;
constexpr DWORD kSecond = QUALDEN_E_INDEX;

bool OnlyFirst(DWORD code) noexcept { return code == kFirst; }
bool OnlySecond(DWORD code) noexcept { return code == kSecond; }

[[gnu::noinline]] void Raise(DWORD code) { RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

}  // namespace

TEST_CASE(ARefusedCodeGoesOnToTheOuterGuard) {
    DWORD inner = 0xFFFFFFFFu;
    auto innerCall = [] { Raise(kSecond); };
    auto outerCall = [&] { inner = qualden::CallCatching(OnlyFirst, innerCall); };
    CHECK_EQ(qualden::CallCatching(OnlySecond, outerCall), kSecond);
    CHECK_EQ(inner, 0xFFFFFFFFu);  // the inner guard never returned
}

TEST_CASE(AnInnerGuardGivesTheOuterOneBack) {
    DWORD inner = 0;
    bool ranOn = false;
    auto innerCall = [] { Raise(kFirst); };
    auto outerCall = [&] {
        inner = qualden::CallCatching(OnlyFirst, innerCall);
        ranOn = true;
        Raise(kFirst);  // now the outer guard's to catch
    };
    CHECK_EQ(qualden::CallCatching(OnlyFirst, outerCall), kFirst);
    CHECK_EQ(inner, kFirst);
    CHECK(ranOn);
}

TEST_CASE(GuardsWorkAgainAfterManyCatches) {
    auto call = [] { Raise(kFirst); };
    int caught = 0;
    for (int i = 0; i < 10000; ++i) caught += qualden::CallCatching(OnlyFirst, call) == kFirst;
    CHECK_EQ(caught, 10000);
    bool returned = false;
    auto quiet = [&] { returned = true; };
    CHECK_EQ(qualden::CallCatching(OnlyFirst, quiet), DWORD{0});
    CHECK(returned);
}

WINE_TEST_MAIN
