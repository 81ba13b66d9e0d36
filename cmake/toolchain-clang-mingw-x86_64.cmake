# Cross-compiles for 64-bit x86 Windows with clang 14 and lld; tests run under wine64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QUALDEN_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-toolchain-common.cmake)
