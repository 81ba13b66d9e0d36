# The LLVM tools the tests read binaries and PDBs with, found once for all of
# them: the machine's own programs, whatever the cross toolchain's root.
if(BUILD_TESTING)
    find_program(QUALDEN_LLVM_READOBJ NAMES llvm-readobj-14 llvm-readobj PATHS /usr/lib/llvm-14/bin
        NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        find_program(QUALDEN_LLVM_PDBUTIL NAMES llvm-pdbutil-14 llvm-pdbutil PATHS /usr/lib/llvm-14/bin
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    endif()
endif()
