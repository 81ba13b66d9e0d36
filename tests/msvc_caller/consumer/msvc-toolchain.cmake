# clang for an MSVC target, with lld-link and no MSVC run-time: the libraries
# are the few system import libraries in QUALDEN_MSVC_SYSTEM_LIBRARIES, the
# entry point the program's own.
#   -DQUALDEN_MSVC_TARGET=i686-pc-windows-msvc (or x86_64-pc-windows-msvc)
#   -DQUALDEN_MSVC_FRONT_END=cl (clang-cl, which sets MSVC) or gnu (clang,
#    which CMake knows by CMAKE_C_SIMULATE_ID alone)
#   -DQUALDEN_MSVC_COMPILER=<clang-cl or clang> -DQUALDEN_MSVC_LLD_LINK=...
#   -DQUALDEN_MSVC_SYSTEM_LIBRARIES=<folder>
set(CMAKE_SYSTEM_NAME Windows)
if(QUALDEN_MSVC_TARGET MATCHES "^x86_64")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
    set(CMAKE_SYSTEM_PROCESSOR X86)
endif()
set(CMAKE_C_COMPILER ${QUALDEN_MSVC_COMPILER})
set(CMAKE_C_COMPILER_TARGET ${QUALDEN_MSVC_TARGET})
set(CMAKE_LINKER ${QUALDEN_MSVC_LLD_LINK})
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUALDEN_MSVC_TARGET QUALDEN_MSVC_FRONT_END QUALDEN_MSVC_COMPILER
    QUALDEN_MSVC_LLD_LINK QUALDEN_MSVC_SYSTEM_LIBRARIES)
# Nothing to link a test program with before the project names its libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

if(QUALDEN_MSVC_FRONT_END STREQUAL "gnu")
    set(CMAKE_C_FLAGS_INIT "-ffreestanding")
    set(CMAKE_C_STANDARD_LIBRARIES "-lkernel32 -loleaut32 -lmsvcrt" CACHE STRING "" FORCE)
    set(CMAKE_EXE_LINKER_FLAGS_INIT
        "-fuse-ld=lld -nostdlib -Wl,/nodefaultlib,/entry:Start,/manifest:no -L${QUALDEN_MSVC_SYSTEM_LIBRARIES}")
else()
    set(CMAKE_C_FLAGS_INIT "/GS- /clang:-ffreestanding")
    set(CMAKE_C_STANDARD_LIBRARIES "kernel32.lib oleaut32.lib msvcrt.lib" CACHE STRING "" FORCE)
    set(CMAKE_EXE_LINKER_FLAGS_INIT
        "/nodefaultlib /entry:Start /manifest:no /libpath:${QUALDEN_MSVC_SYSTEM_LIBRARIES}")
endif()
