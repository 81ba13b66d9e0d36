#pragma once
// Reads a PE file's import directory: the DLLs it needs at load time.

#include <optional>
#include <string>
#include <vector>

namespace bench {

// Null when the file cannot be read or is not a 32-bit PE image.
std::optional<std::vector<std::string>> ImportedDlls(const std::wstring& path);

}  // namespace bench
