# What both clang toolchain files share: clang 14 and lld for the MinGW-w64
# triplet of the architecture they set, with the cross GCC's C++ library and MinGW's headers, so
# that every binary gets a PDB a Windows debugger reads.
include(${CMAKE_CURRENT_LIST_DIR}/architecture.cmake)
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET   ${QUALDEN_MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${QUALDEN_MINGW_TRIPLET})
if(NOT CMAKE_RC_COMPILER)
    set(CMAKE_RC_COMPILER ${QUALDEN_MINGW_TRIPLET}-windres)
endif()
if(NOT CMAKE_DLLTOOL)
    set(CMAKE_DLLTOOL ${QUALDEN_MINGW_TRIPLET}-dlltool)
endif()
if(NOT QUALDEN_WIDL)
    set(QUALDEN_WIDL ${QUALDEN_MINGW_TRIPLET}-widl)
endif()

# The sysroot keeps the host's /usr/include and /usr/lib out of clang's search.
if(NOT QUALDEN_MINGW_SYSROOT)
    set(QUALDEN_MINGW_SYSROOT /usr/${QUALDEN_MINGW_TRIPLET})
endif()
set(CMAKE_SYSROOT ${QUALDEN_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${QUALDEN_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

if(QUALDEN_ARCH STREQUAL "arm64")
    # The sysroot holds libc++ and, as libgcc and libgcc_eh, compiler-rt's
    # builtins and libunwind.
    set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
    set(cxx_library_link_flags "-stdlib=libc++")
else()
    # The cross GCC's folder holds its C++ headers, libstdc++, libgcc, libgcc_eh
    # and the crtbegin.o that registers the 32-bit unwind tables with libgcc (the
    # MinGW one clang takes otherwise does not, and every C++ throw then ends the
    # process); clang does not look there on its own.
    execute_process(COMMAND ${QUALDEN_MINGW_TRIPLET}-gcc -print-libgcc-file-name
        OUTPUT_VARIABLE libgcc_file OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    cmake_path(GET libgcc_file PARENT_PATH QUALDEN_MINGW_GCC_DIR)
    set(cxx_headers ${QUALDEN_MINGW_GCC_DIR}/include/c++)
    set(CMAKE_CXX_FLAGS_INIT
        "-isystem ${cxx_headers} -isystem ${cxx_headers}/${QUALDEN_MINGW_TRIPLET} -isystem ${cxx_headers}/backward")
    set(cxx_library_link_flags "-B${QUALDEN_MINGW_GCC_DIR} -L${QUALDEN_MINGW_GCC_DIR}")
endif()

# A PDB beside each binary (by its bare name in the binary's debug directory,
# from the CodeView that build-flags.cmake asks of every unit), and for a time
# stamp a hash of the binary's content (/Brepro): the same for two builds of
# one commit, and unlike another binary's, so that a symbol store keeps each
# build of each binary apart.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT
        "-fuse-ld=lld ${cxx_library_link_flags} -Wl,--pdb= -Wl,-Xlink=-pdbaltpath:%_PDB% -Wl,-Xlink=-Brepro")
endforeach()
