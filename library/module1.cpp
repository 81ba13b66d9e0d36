// The five plain exports. Each body runs inside AtBoundary, so a failure
// leaves as the library's Win32 exception and never as a C++ one.
#include <cstring>
#include <string>

#include <windows.h>

#define QUALDEN_API
#include "qualden.h"

#include "ansi_text.h"
#include "boundary.h"
#include "core/checked_math.h"
#include "core/prefixed_payload.h"
#include "core/random_letters.h"

using namespace qualden;

namespace {

constexpr wchar_t kCaption[] = L"呃............";
// "?\?" keeps "??-" from reading as a trigraph.
constexpr wchar_t kApiText[] = L"貌似弹出来鸟...??\?------ API";

VARIANT* StoreEmpty(VARIANT* result) noexcept {
    std::memset(result, 0, sizeof *result);  // VT_EMPTY is 0
    return result;
}

// The text of an ANSI BSTR given by its payload pointer; null is empty text.
std::wstring PrefixedAnsiToString(const char* payload) {
    const auto bytes = PrefixedPayload(payload);
    return AnsiToWide({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace

extern "C" {

int32_t WINAPI TestAddNum(int32_t a, int32_t b) {
    return AtBoundary([&] { return CheckedAdd(a, b); });
}

VARIANT* WINAPI TestMsgbox(VARIANT* result) {
    return AtBoundary([&] {
        Required(result);
        const std::string caption = WideToAnsi(kCaption);
        const std::string text = WideToAnsi(kApiText);
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
        return StoreEmpty(result);
    });
}

VARIANT* WINAPI TestMsgboxVB(VARIANT* result, const char* text) {
    return AtBoundary([&] {
        Required(result);
        const std::wstring prompt = PrefixedAnsiToString(text);
        // Owned by the caller's active window so that the box is modal to it.
        MessageBoxW(GetActiveWindow(), prompt.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
        return StoreEmpty(result);
    });
}

int32_t WINAPI TestReturnByte(int32_t count, char* buffer) {
    return AtBoundary([&] {
        Required(buffer);
        const auto letters = RandomLetters(count);
        std::memcpy(buffer, letters.data(), letters.size());
        return static_cast<int32_t>(std::strlen(buffer));
    });
}

int32_t WINAPI TestReturnStr(int32_t count, char** textRef) {
    return AtBoundary([&] {
        char* const payload = Required(*Required(textRef));
        const auto letters = RandomLetters(count);
        // Letters only: the caller's prefix and terminator stay as they are.
        std::memcpy(payload, letters.data(), letters.size());
        return static_cast<int32_t>(letters.size());
    });
}

}  // extern "C"
