# When lld writes a PDB it ignores -s and keeps the DWARF that MinGW's prebuilt
# libraries carry; the PDB holds what a debugger needs, so that DWARF goes.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(QUALDEN_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy REQUIRED)
    foreach(lang C CXX)
        foreach(rule LINK_EXECUTABLE CREATE_SHARED_LIBRARY CREATE_SHARED_MODULE)
            list(APPEND CMAKE_${lang}_${rule} "${QUALDEN_OBJCOPY} --strip-debug <TARGET>")
        endforeach()
    endforeach()
endif()
