# Cross-compiles for 64-bit x86 Windows with MinGW-w64; tests run under wine64.
set(QUALDEN_ARCH x64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain-common.cmake)
