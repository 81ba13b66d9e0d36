# Cross-compiles for 64-bit x86 Windows with clang 14 and lld; tests run under wine64.
set(QUALDEN_ARCH x64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-toolchain-common.cmake)
