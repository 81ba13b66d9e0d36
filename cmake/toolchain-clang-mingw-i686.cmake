# Cross-compiles for 32-bit x86 Windows with clang 14 and lld; tests run under Wine.
set(QUALDEN_ARCH x86)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-toolchain-common.cmake)
