# Cross-compiles for 32-bit x86 Windows with MinGW-w64; tests run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QUALDEN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain-common.cmake)
