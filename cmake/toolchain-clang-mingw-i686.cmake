# Cross-compiles for 32-bit x86 Windows with clang 14 and lld; tests run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QUALDEN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-toolchain-common.cmake)
