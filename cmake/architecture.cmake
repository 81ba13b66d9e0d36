# Every fact of the target architecture, worked out once from QUALDEN_ARCH
# (x86, x64 or arm64), which the toolchain file sets; the build reads these
# names and never branches on the pointer size.
#   QUALDEN_ARCH_BITS        32 or 64
#   QUALDEN_TRIPLET_CPU      the processor part of the GNU and clang triplets
#   QUALDEN_MINGW_TRIPLET    the MinGW-w64 cross tools' prefix
#   QUALDEN_ASSEMBLY_ARCH    an assembly manifest's processorArchitecture
#   QUALDEN_DLLTOOL_MACHINE  dlltool's and llvm-dlltool's -m
#   QUALDEN_WINEARCH         the kind of Wine prefix the tests run in
#   QUALDEN_WINE_CPU         the processor part of Wine's <cpu>-windows folder
#   QUALDEN_NODE_ARCH        Node.js's name for it (process.arch)
#   QUALDEN_PACKAGE_PLATFORM the platform part of package names, and the preset
#                            name of the x86 and x64 builds (arm64's is win-arm64)
if(QUALDEN_ARCH STREQUAL "x86")
    set(CMAKE_SYSTEM_PROCESSOR x86)
    set(QUALDEN_ARCH_BITS 32)
    set(QUALDEN_TRIPLET_CPU i686)
    set(QUALDEN_ASSEMBLY_ARCH x86)
    set(QUALDEN_DLLTOOL_MACHINE i386)
    set(QUALDEN_WINEARCH win32)
    set(QUALDEN_WINE_CPU i386)
    set(QUALDEN_NODE_ARCH ia32)
    set(QUALDEN_PACKAGE_PLATFORM win32)
elseif(QUALDEN_ARCH STREQUAL "x64")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
    set(QUALDEN_ARCH_BITS 64)
    set(QUALDEN_TRIPLET_CPU x86_64)
    set(QUALDEN_ASSEMBLY_ARCH amd64)
    set(QUALDEN_DLLTOOL_MACHINE i386:x86-64)
    set(QUALDEN_WINEARCH win64)
    set(QUALDEN_WINE_CPU x86_64)
    set(QUALDEN_NODE_ARCH x64)
    set(QUALDEN_PACKAGE_PLATFORM win64)
elseif(QUALDEN_ARCH STREQUAL "arm64")
    set(CMAKE_SYSTEM_PROCESSOR ARM64)
    set(QUALDEN_ARCH_BITS 64)
    set(QUALDEN_TRIPLET_CPU aarch64)
    set(QUALDEN_ASSEMBLY_ARCH arm64)
    set(QUALDEN_DLLTOOL_MACHINE arm64)
    set(QUALDEN_WINEARCH win64)
    set(QUALDEN_WINE_CPU aarch64)
    set(QUALDEN_NODE_ARCH arm64)
    set(QUALDEN_PACKAGE_PLATFORM arm64)
else()
    message(FATAL_ERROR "QUALDEN_ARCH is \"${QUALDEN_ARCH}\": the toolchain file sets x86, x64 or arm64")
endif()
set(QUALDEN_MINGW_TRIPLET ${QUALDEN_TRIPLET_CPU}-w64-mingw32)
