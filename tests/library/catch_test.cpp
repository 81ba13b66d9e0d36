// The catching header users get, which the program and these tests lean on to
// see what the library raises: codes a filter refuses go on to an outer guard
// or to another party's handler, nested guards give the outer one back, also
// across units and languages, and the thread is left as it was.
#include <windows.h>

#include "catch_test_unit.h"
#include "gtest_support.h"
#include "qualden_catch.h"

namespace {

constexpr DWORD kFirst = QUALDEN_E_OVERFLOW;
constexpr DWORD kSecond = QUALDEN_E_INDEX;

bool OnlyFirst(DWORD code) noexcept { return code == kFirst; }
bool OnlySecond(DWORD code) noexcept { return code == kSecond; }

[[gnu::noinline]] void Raise(DWORD code) { RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

constexpr DWORD kForeign = 0xE0001234u;
int foreignSeen = 0;

LONG CALLBACK ContinueForeign(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != kForeign) return EXCEPTION_CONTINUE_SEARCH;
    ++foreignSeen;
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

DWORD g_catchTestCaughtInCxx = 0;

void CatchTestCatchInCxx(void*) {
    g_catchTestCaughtInCxx = qualden::CallCatching([] { CatchTestRaiseOverflow(nullptr); });
}

TEST(Catch, ARefusedCodeGoesOnToTheOuterGuard) {
    DWORD inner = 0xFFFFFFFFu;
    auto innerCall = [] { Raise(kSecond); };
    auto outerCall = [&] { inner = qualden::CallCatching(OnlyFirst, innerCall); };
    EXPECT_EQ(qualden::CallCatching(OnlySecond, outerCall), kSecond);
    EXPECT_EQ(inner, 0xFFFFFFFFu);  // the inner guard never returned
}

TEST(Catch, AnInnerGuardGivesTheOuterOneBack) {
    DWORD inner = 0;
    bool ranOn = false;
    auto innerCall = [] { Raise(kFirst); };
    auto outerCall = [&] {
        inner = qualden::CallCatching(OnlyFirst, innerCall);
        ranOn = true;
        Raise(kFirst);  // now the outer guard's to catch
    };
    EXPECT_EQ(qualden::CallCatching(OnlyFirst, outerCall), kFirst);
    EXPECT_EQ(inner, kFirst);
    EXPECT_TRUE(ranOn);
}

TEST(Catch, GuardsWorkAgainAfterManyCatches) {
    auto call = [] { Raise(kFirst); };
    int caught = 0;
    for (int i = 0; i < 10000; ++i) caught += qualden::CallCatching(OnlyFirst, call) == kFirst;
    EXPECT_EQ(caught, 10000);
    bool returned = false;
    EXPECT_EQ(qualden::CallCatching(OnlyFirst, [&] { returned = true; }), DWORD{0});
    EXPECT_TRUE(returned);
}

// Each unit of a module has its own handler's code but not its own chain of
// guards: whichever handler runs first, the innermost guard catches.
TEST(Catch, GuardsNestAcrossUnitsAndLanguages) {
    DWORD inner = 0;
    auto outerCall = [&] {
        inner = CatchTestCallInC(CatchTestRaiseOverflow);
        Raise(kSecond);
    };
    EXPECT_EQ(qualden::CallCatching(outerCall), kSecond);
    EXPECT_EQ(inner, kFirst);

    EXPECT_EQ(CatchTestCallInC(CatchTestCatchInCxx), DWORD{0});
    EXPECT_EQ(g_catchTestCaughtInCxx, kFirst);
}

// Another party's code, continued by that party's own handler, which comes
// after the header's: the guard lets it pass and the call goes on.
TEST(Catch, AnotherPartysExceptionPassesThrough) {
    qualden::CallCatching([] {});  // the header's handler first in line
    PVOID handler = AddVectoredExceptionHandler(0, ContinueForeign);
    bool ranOn = false;
    EXPECT_EQ(qualden::CallCatching([&] {
                  RaiseException(kForeign, 0, 0, nullptr);
                  ranOn = true;
              }),
              DWORD{0});
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(foreignSeen, 1);
    EXPECT_TRUE(ranOn);
}

#if defined(__i386__)
namespace {

struct SehRecord {
    SehRecord* next;
    void* handler;
};

EXCEPTION_DISPOSITION __cdecl PassOn(EXCEPTION_RECORD*, void*, CONTEXT*, void*) { return ExceptionContinueSearch; }

SehRecord* ChainHead() {
    SehRecord* head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetChainHead(SehRecord* head) { __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

}  // namespace

// The jump leaves the dispatcher early: the frames the call linked into the
// thread's SEH chain must be gone from it, or the next raise walks a dead one.
TEST(Catch, TheSehChainIsAsTheCallFoundIt) {
    SehRecord* before = ChainHead();
    auto call = [] {
        SehRecord record{ChainHead(), reinterpret_cast<void*>(&PassOn)};
        SetChainHead(&record);
        Raise(kFirst);
    };
    EXPECT_EQ(qualden::CallCatching(call), kFirst);
    EXPECT_EQ(ChainHead(), before);
}
#endif
