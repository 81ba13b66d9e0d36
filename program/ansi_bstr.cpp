/*
 * Converts between UTF-16 text and BSTRs with a byte payload, leaving the code page work to
 * WideToAnsi and AnsiToWide.
 */
#include "ansi_bstr.h"

#include <new>

#include "ansi_text.h"

namespace varnick {

qualden::unique_bstr ToAnsiBstr(std::wstring_view text) {
    const std::string bytes = qualden::WideToAnsi(text);
    // The size is passed explicitly, so zero bytes inside the text do not end the string early.
    qualden::unique_bstr ansi(SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!ansi) throw std::bad_alloc();
    return ansi;
}

std::wstring AnsiBytesToText(const char* bytes, std::size_t size) { return qualden::AnsiToWide({bytes, size}); }

std::wstring FromAnsiBstr(BSTR ansi) {
    // A null BSTR counts as an empty string.
    if (ansi == nullptr) return {};
    return AnsiBytesToText(reinterpret_cast<const char*>(ansi), SysStringByteLen(ansi));
}

}  // namespace varnick
