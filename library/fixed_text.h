#pragma once
// Names and registry keys put together from pieces (text, and numbers in
// hex or decimal) in a fixed buffer. Nothing allocates, and no system
// formatting function runs: Wine crashes in those that take a va_list when
// ARM64 code calls them.

#include <cstddef>
#include <cstdint>

namespace qualden {

// A number in hex, upper case unless asked, padded with zeros to `digits`
// (0: as few as it needs).
struct Hex {
    std::uint64_t value;
    int digits = 0;
    bool lowerCase = false;
};

struct Decimal {
    std::uint64_t value;
};

// Text of up to Capacity - 1 characters and its terminator. Pieces that do
// not fit leave it not ok and empty, so that a key cut short names nothing.
template <std::size_t Capacity>
struct FixedText {
    wchar_t text[Capacity] = {};
    std::size_t length = 0;
    bool ok = true;

    void Add(const wchar_t* piece) noexcept {
        while (*piece != L'\0') Put(*piece++);
    }
    template <std::size_t Other>
    void Add(const FixedText<Other>& piece) noexcept {
        if (!piece.ok) Fail();
        Add(piece.text);
    }
    void Add(Hex number) noexcept {
        const wchar_t* const digits = number.lowerCase ? L"0123456789abcdef" : L"0123456789ABCDEF";
        int count = 1;
        while (count < 16 && (number.value >> (4 * count)) != 0) ++count;
        if (count < number.digits) count = number.digits;
        for (int shift = 4 * (count - 1); shift >= 0; shift -= 4) Put(digits[(number.value >> shift) & 0xF]);
    }
    void Add(Decimal number) noexcept {
        wchar_t reversed[20];
        int count = 0;
        do {
            reversed[count++] = static_cast<wchar_t>(L'0' + number.value % 10);
            number.value /= 10;
        } while (number.value != 0);
        while (count > 0) Put(reversed[--count]);
    }

    // Ends the text at `end`, a place within it.
    void CutAt(const wchar_t* end) noexcept {
        length = static_cast<std::size_t>(end - text);
        text[length] = L'\0';
    }

private:
    void Put(wchar_t c) noexcept {
        if (!ok) return;
        if (length + 1 >= Capacity) return Fail();
        text[length++] = c;
        text[length] = L'\0';
    }
    void Fail() noexcept {
        ok = false;
        length = 0;
        text[0] = L'\0';
    }
};

template <std::size_t Capacity, class... Pieces>
FixedText<Capacity> Join(const Pieces&... pieces) noexcept {
    FixedText<Capacity> joined;
    (joined.Add(pieces), ...);
    return joined;
}

}  // namespace qualden
