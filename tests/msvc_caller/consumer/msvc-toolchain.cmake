# clang-cl and lld-link for an MSVC target, with no MSVC run-time: the
# libraries are the few system import libraries in QUALDEN_MSVC_SYSTEM_LIBRARIES,
# the entry point the program's own.
#   -DQUALDEN_MSVC_TARGET=i686-pc-windows-msvc (or x86_64-pc-windows-msvc)
#   -DQUALDEN_MSVC_CLANG_CL=... -DQUALDEN_MSVC_LLD_LINK=... -DQUALDEN_MSVC_SYSTEM_LIBRARIES=<folder>
set(CMAKE_SYSTEM_NAME Windows)
if(QUALDEN_MSVC_TARGET MATCHES "^x86_64")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
    set(CMAKE_SYSTEM_PROCESSOR X86)
endif()
set(CMAKE_C_COMPILER ${QUALDEN_MSVC_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${QUALDEN_MSVC_TARGET})
set(CMAKE_LINKER ${QUALDEN_MSVC_LLD_LINK})
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUALDEN_MSVC_TARGET QUALDEN_MSVC_CLANG_CL QUALDEN_MSVC_LLD_LINK
    QUALDEN_MSVC_SYSTEM_LIBRARIES)
# Nothing to link a test program with before the project names its libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_C_FLAGS_INIT "/GS- /clang:-ffreestanding")
set(CMAKE_C_STANDARD_LIBRARIES "kernel32.lib oleaut32.lib msvcrt.lib" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "/nodefaultlib /entry:Start /manifest:no /libpath:${QUALDEN_MSVC_SYSTEM_LIBRARIES}")
