#include "ansi_text.h"

#include <windows.h>

namespace qualden {

int AnsiToWideInto(std::string_view bytes, wchar_t* out, int room) noexcept {
    if (bytes.empty()) return 0;
    // One byte never yields more than one UTF-16 unit, so the room is known
    // before the input is read.
    if (bytes.size() > static_cast<std::size_t>(room)) return -1;
    return MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out, room);
}

int AnsiLengthOf(std::wstring_view text) noexcept {
    if (text.empty()) return 0;
    return WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
}

int WideToAnsiInto(std::wstring_view text, char* out, int room) noexcept {
    if (text.empty()) return 0;
    if (AnsiLengthOf(text) > room) return -1;
    return WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out, room, nullptr, nullptr);
}

std::wstring AnsiToWide(std::string_view bytes) {
    // A prefix too large to hold fails here, before the input is read.
    std::wstring text(bytes.size(), L'\0');
    const int written = AnsiToWideInto(bytes, text.data(), static_cast<int>(text.size()));
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

std::string WideToAnsi(std::wstring_view text) {
    std::string bytes(static_cast<std::size_t>(AnsiLengthOf(text)), '\0');
    const int written = WideToAnsiInto(text, bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return bytes;
}

}  // namespace qualden
