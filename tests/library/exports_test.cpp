#include "message_box.h"
#include "qualden.h"
#include "seh_call.h"
#include "wine_test.h"

namespace {

bool Ours(DWORD code) noexcept { return (code & 0xFFFF0000u) == 0xE0AD0000u; }

template <class F>
F Bind(const char* name) {
    static HMODULE library = LoadLibraryW(L"Qualden.dll");
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

TEST_CASE(AddNumAddsAndRaisesOverflow) {
    auto add = Bind<decltype(&TestAddNum)>("TestAddNum");
    CHECK(add != nullptr);
    int32_t got = 0;
    auto call = [&] { got = add(1234, 8766); };
    CHECK_EQ(qualden::CallCatching(Ours, call), DWORD{0});
    CHECK_EQ(got, 10000);
    auto overflow = [&] { got = add(2147483647, 1); };
    CHECK_EQ(qualden::CallCatching(Ours, overflow), QUALDEN_E_OVERFLOW);
}

TEST_CASE(MsgboxShowsFixedText) {
    auto box = Bind<decltype(&TestMsgbox)>("TestMsgbox");
    VARIANT result;
    result.vt = VT_I4;
    wine_test::BoxWatcher watcher;
    CHECK_EQ(box(&result), &result);
    const auto seen = watcher.Seen();
    CHECK_EQ(seen.size(), std::size_t{1});
    if (!seen.empty()) {
        CHECK_EQ(seen[0].caption, std::wstring(L"呃............"));
        CHECK_EQ(seen[0].text, std::wstring(L"貌似弹出来鸟...??\?------ API"));
        CHECK(!seen[0].hasIcon);
    }
    CHECK_EQ(result.vt, VARTYPE{VT_EMPTY});
}

WINE_TEST_MAIN
