# Cross-compiles for 32-bit x86 Windows with MinGW-w64; tests run under Wine.
set(QUALDEN_ARCH x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain-common.cmake)
