// The five plain exports. Each body reports failure as a value and runs
// inside AtBoundary, which turns it into the library's one Win32 exception:
// nothing else is raised or thrown on the way out.
#include <cstdint>
#include <cstring>

#include <windows.h>
#include <oaidl.h>

#define QUALDEN_API
#include "qualden.h"

#include "ansi_text.h"
#include "boundary.h"
#include "caller_memory.h"
#include "core/checked_math.h"
#include "core/prefixed_payload.h"
#include "core/letter_fill.h"
#include "core/random_letters.h"
#include "letter_level_cap.h"
#include "shared_sequence.h"
#include "system_function.h"

using namespace qualden;

namespace {

constexpr wchar_t kCaption[] = L"呃............";
// "?\?" keeps "??-" from reading as a trigraph.
constexpr wchar_t kApiText[] = L"貌似弹出来鸟...??\?------ API";

SystemFunction<decltype(MessageBoxA)> messageBoxA{user32, "MessageBoxA"};
SystemFunction<decltype(MessageBoxW)> messageBoxW{user32, "MessageBoxW"};
SystemFunction<decltype(GetActiveWindow)> getActiveWindow{user32, "GetActiveWindow"};
SystemFunction<decltype(lstrlenA)> lstrlenAFunction{kernel32, "lstrlenA"};

// Texts up to this many units are converted on the stack; longer ones on the
// process heap.
constexpr std::size_t kStackText = 256;

VARIANT* StoreEmpty(VARIANT* result) noexcept {
    std::memset(result, 0, sizeof *result);  // VT_EMPTY is 0
    return result;
}

// Reads one byte of every page of [bytes, bytes + size), so that a payload
// the caller cannot back faults here, before the library holds anything.
void TouchEveryPage(const std::byte* bytes, std::size_t size) noexcept {
    if (size == 0) return;
    constexpr std::size_t kPage = 4096;
    const auto* volatile readable = reinterpret_cast<const volatile unsigned char*>(bytes);
    for (std::size_t offset = 0; offset < size; offset += kPage) (void)readable[offset];
    (void)readable[size - 1];
}

// A UTF-16 buffer on the stack for short texts and on the process heap for
// longer ones, freed when it goes.
class TextRoom {
public:
    TextRoom() noexcept = default;
    TextRoom(const TextRoom&) = delete;
    TextRoom& operator=(const TextRoom&) = delete;
    ~TextRoom() {
        if (heap_ != nullptr) HeapFree(GetProcessHeap(), 0, heap_);
    }

    // Room for `units` characters and a terminator, or null.
    wchar_t* Reserve(std::size_t units) noexcept {
        if (units < kStackText) return stack_;
        heap_ = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (units + 1) * sizeof(wchar_t)));
        return heap_;
    }

private:
    wchar_t stack_[kStackText];
    wchar_t* heap_ = nullptr;
};

Checked<VARIANT*> ShowApiBox(VARIANT* result) noexcept {
    if (result == nullptr) return Failure{ErrorKind::InvalidPointer};
    const auto show = messageBoxA.Get();
    if (show == nullptr) return Failure{ErrorKind::SystemFunction};
    // Every UTF-16 unit takes at most three bytes in any ANSI code page.
    char caption[std::size(kCaption) * 3];
    char text[std::size(kApiText) * 3];
    const int captionBytes = WideToAnsiInto(kCaption, caption, static_cast<int>(std::size(caption)) - 1);
    const int textBytes = WideToAnsiInto(kApiText, text, static_cast<int>(std::size(text)) - 1);
    caption[captionBytes > 0 ? captionBytes : 0] = '\0';
    text[textBytes > 0 ? textBytes : 0] = '\0';
    show(nullptr, text, caption, MB_OK);
    return StoreEmpty(result);
}

// No string's payload lies below address 4, where its length prefix would
// lie below address 0: null and 1 to 3 are alike no payload.
bool IsBelowAnyPayload(const char* payload) noexcept {
    return reinterpret_cast<std::uintptr_t>(payload) < sizeof(std::int32_t);
}

// The display text of an ANSI BSTR given by its payload pointer, converted
// into `room`; null is the empty text. Text no address space could hold is
// out of memory before anything is read; anything else is read once before
// any room is taken, so that a caller who catches a fault on its payload
// loses nothing.
Checked<const wchar_t*> PrefixedAnsiToString(const char* payload, TextRoom& room) noexcept {
    if (payload != nullptr && IsBelowAnyPayload(payload)) return Failure{ErrorKind::InvalidPointer};
    const auto checked = PrefixedPayload(payload);
    if (!checked) return checked.failure();
    const auto bytes = *checked;
    if (bytes.size() >= PTRDIFF_MAX / sizeof(wchar_t)) return Failure{ErrorKind::OutOfMemory};
    TouchEveryPage(bytes.data(), bytes.size());
    wchar_t* const text = room.Reserve(bytes.size());
    if (text == nullptr) return Failure{ErrorKind::OutOfMemory};
    const int units = AnsiToWideInto({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, text,
                                     static_cast<int>(bytes.size()));
    text[units > 0 ? units : 0] = L'\0';
    return text;
}

Checked<VARIANT*> ShowTextBox(VARIANT* result, const char* payload) noexcept {
    if (result == nullptr) return Failure{ErrorKind::InvalidPointer};
    TextRoom room;
    const auto prompt = PrefixedAnsiToString(payload, room);
    if (!prompt) return prompt.failure();
    const auto show = messageBoxW.Get();
    const auto activeWindow = getActiveWindow.Get();
    if (show == nullptr || activeWindow == nullptr) return Failure{ErrorKind::SystemFunction};
    // Owned by the caller's active window so that the box is modal to it.
    show(activeWindow(), *prompt, kCaption, MB_OK | MB_ICONINFORMATION);
    return StoreEmpty(result);
}

[[gnu::noinline]] bool CanTakeLargeWrite(const void* destination, std::size_t size) noexcept {
    return IsWritableRange(destination, size);
}

// The letters a count asks for; from kCheckedWriteSize on, only once the
// system says `destination` can take them all. Inlined, with the system's
// check kept apart, so that a small count costs its callers no call.
[[gnu::always_inline]] inline Checked<std::size_t> LettersFor(std::int32_t count, const void* destination) noexcept {
    const auto letters = LetterCount(count);
    if (!letters) return letters;
    if (*letters >= kCheckedWriteSize && !CanTakeLargeWrite(destination, *letters)) {
        return Failure{ErrorKind::InvalidPointer};
    }
    return letters;
}

// What lstrlenA gives for the caller's text from `rest` on, right after
// letters just written: a zero byte on the page those letters reached reads
// back as lstrlenA would read it, without the call and its fault guard.
std::int32_t LengthAfterLetters(const char* rest, decltype(&lstrlenA) length) noexcept {
    constexpr std::uintptr_t kPage = 4096;
    if (reinterpret_cast<std::uintptr_t>(rest) % kPage != 0 && *rest == '\0') return 0;
    return length(rest);
}

Checked<std::int32_t> FillBuffer(std::int32_t count, char* buffer) noexcept {
    if (buffer == nullptr) return Failure{ErrorKind::InvalidPointer};
    const auto length = lstrlenAFunction.Get();
    if (length == nullptr) return Failure{ErrorKind::SystemFunction};
    const auto letters = LettersFor(count, buffer);
    if (!letters) return letters.failure();
    RandomSource source(SequencePosition());
    FillLetters({reinterpret_cast<std::uint8_t*>(buffer), *letters}, source, CappedKernel);
    // The letters hold no zero byte, so the string's length is the count and
    // whatever the caller left after them.
    return CheckedAdd(count, LengthAfterLetters(buffer + *letters, length));
}

Checked<std::int32_t> FillPayload(std::int32_t count, char** textRef) noexcept {
    if (textRef == nullptr) return Failure{ErrorKind::InvalidPointer};
    // Read once: the caller's variable may change under the call, and what
    // was checked must be what is written.
    char* const payload = *textRef;
    if (IsBelowAnyPayload(payload)) return Failure{ErrorKind::InvalidPointer};
    const auto letters = LettersFor(count, payload);
    if (!letters) return letters.failure();
    RandomSource source(SequencePosition());
    // Letters only: the caller's prefix and terminator stay as they are.
    FillLetters({reinterpret_cast<std::uint8_t*>(payload), *letters}, source, CappedKernel);
    return count;
}

}  // namespace

extern "C" {

int32_t WINAPI TestAddNum(int32_t a, int32_t b) {
    return AtBoundary([&]() noexcept { return CheckedAdd(a, b); });
}

VARIANT* WINAPI TestMsgbox(VARIANT* result) {
    return AtBoundary([&]() noexcept { return ShowApiBox(result); });
}

VARIANT* WINAPI TestMsgboxVB(VARIANT* result, const char* text) {
    return AtBoundary([&]() noexcept { return ShowTextBox(result, text); });
}

int32_t WINAPI TestReturnByte(int32_t count, char* buffer) {
    return AtBoundary([&]() noexcept { return FillBuffer(count, buffer); });
}

int32_t WINAPI TestReturnStr(int32_t count, char** textRef) {
    return AtBoundary([&]() noexcept { return FillPayload(count, textRef); });
}

}  // extern "C"
