#pragma once
// Starting the programs whose start-up the benchmark measures.

#include <optional>
#include <string>

#include <windows.h>

namespace bench {

// Seconds from starting `program` to a visible top-level window of that
// process with caption `caption`; the program is then closed. Null when it
// did not start, ended first, or showed no such window within `timeoutMs`.
std::optional<double> SecondsToWindow(const std::wstring& program, const std::wstring& caption, DWORD timeoutMs);

// Seconds from starting `program` with `arguments` to its end; null unless
// it ended with exit code 0.
std::optional<double> SecondsToRun(const std::wstring& program, const std::wstring& arguments);

// Runs `program` to its end and returns what it wrote to standard output,
// or null when it did not start or did not end with exit code 0.
std::optional<std::string> OutputOf(const std::wstring& program, DWORD timeoutMs, const std::wstring& arguments = {});

}  // namespace bench
