// A whole short process: loads the DLL named on the command line, calls its
// TestAddNum once, and ends. Exits 0 when the sum was right.
#include <cstdint>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const HMODULE module = LoadLibraryW(argv[1]);
    if (module == nullptr) return 3;
    using AddNum = std::int32_t(WINAPI*)(std::int32_t, std::int32_t);
    const auto add = reinterpret_cast<AddNum>(reinterpret_cast<void*>(GetProcAddress(module, "TestAddNum")));
    return add != nullptr && add(1234, 8766) == 10000 ? 0 : 4;
}
