#include "ansi_text.h"

#include <windows.h>

namespace qualden {

std::wstring AnsiToWide(std::string_view bytes) {
    if (bytes.empty()) return {};
    // One byte never yields more than one UTF-16 unit, so the room is known
    // before the input is read: a prefix too large to hold fails here.
    std::wstring text(bytes.size(), L'\0');
    const int written = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                            text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::string WideToAnsi(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

}  // namespace qualden
