#pragma once
// The library takes strings as BSTRs whose payload is ANSI bytes (the active
// code page) and is addressed by the payload pointer; the length is the
// prefix. These turn the program's UTF-16 text into such strings and back.

#include <string>
#include <string_view>

#include "owners.h"

namespace varnick {

// A new ANSI BSTR holding `text` in the ANSI code page; zero characters
// become zero bytes. Throws std::bad_alloc when no string can be allocated.
qualden::unique_bstr ToAnsiBstr(std::wstring_view text);

// The whole payload of `ansi`, as far as its prefix reaches, as UTF-16 text.
std::wstring FromAnsiBstr(BSTR ansi);

// `size` ANSI bytes as UTF-16 text; zero bytes become zero characters.
std::wstring AnsiBytesToText(const char* bytes, std::size_t size);

}  // namespace varnick
