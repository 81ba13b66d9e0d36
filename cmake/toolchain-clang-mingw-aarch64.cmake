# Cross-compiles for ARM64 Windows with clang 14 and lld, against the MinGW-w64
# sysroot with libc++ that scripts/arm64-setup.sh builds from Debian's
# sources; tests run under Wine for ARM64 in the arm64 root it builds beside.
set(QUALDEN_ARCH arm64)

# The cache is reached through a link of a fixed name in the build folder, so
# that its place never reaches a command line, a PDB or a binary.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/arm64-setup.sh --path
        OUTPUT_VARIABLE cache OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS ${cache}/ready)
        message(FATAL_ERROR "The ARM64 sysroot is not built: run scripts/arm64-setup.sh as root first")
    endif()
    set(QUALDEN_ARM64_CACHE ${CMAKE_BINARY_DIR}/arm64-cache)
    file(CREATE_LINK ${cache} ${QUALDEN_ARM64_CACHE} SYMBOLIC)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUALDEN_ARM64_CACHE)
set(QUALDEN_MINGW_SYSROOT ${QUALDEN_ARM64_CACHE}/sysroot)
# The root Wine's own files lie in (its stdole2.tlb, which widl reads).
set(QUALDEN_WINE_ROOT ${QUALDEN_ARM64_CACHE}/root)

# Debian's windres writes no ARM64 object; the x86-64 one writes the .res.
set(CMAKE_RC_COMPILER ${CMAKE_CURRENT_LIST_DIR}/arm64-windres.sh)
# No GNU dlltool knows ARM64.
set(CMAKE_DLLTOOL llvm-dlltool-14)
# widl of the 64-bit x86 tools: a type library is the same for every 64-bit
# Windows.
set(QUALDEN_WIDL x86_64-w64-mingw32-widl)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-toolchain-common.cmake)
