#include "ansi_bstr.h"

#include <new>

namespace varnick {

qualden::unique_bstr ToAnsiBstr(std::wstring_view text) {
    const int units = static_cast<int>(text.size());
    const int bytes =
        units == 0 ? 0 : WideCharToMultiByte(CP_ACP, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    qualden::unique_bstr ansi(SysAllocStringByteLen(nullptr, static_cast<UINT>(bytes)));
    if (!ansi) throw std::bad_alloc();
    if (bytes > 0) {
        WideCharToMultiByte(CP_ACP, 0, text.data(), units, reinterpret_cast<char*>(ansi.get()), bytes, nullptr, nullptr);
    }
    return ansi;
}

std::wstring AnsiBytesToText(const char* bytes, std::size_t size) {
    if (size == 0) return {};
    const int length = static_cast<int>(size);
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, bytes, length, text.data(), units);
    return text;
}

std::wstring FromAnsiBstr(BSTR ansi) {
    if (ansi == nullptr) return {};
    return AnsiBytesToText(reinterpret_cast<const char*>(ansi), SysStringByteLen(ansi));
}

}  // namespace varnick
