# Every program a build of the products alone runs (BUILD_TESTING=OFF), as
# this configure found it: CMake and Ninja, the shell Ninja runs commands
# with, the host compiler of the build tools with its assembler and linker,
# and the cross tools (dlltool runs the cross assembler by name). With clang:
# bash for the launcher that keeps folder names out of the outputs, the linker
# clang looks for beside itself, the cross GCC that the toolchain asks for its
# library folder, and llvm-objcopy for the debug strip. With
# SOURCE_DATE_EPOCH set, faketime for widl, which reads its time with date.
#   QUALDEN_PRODUCT_PROGRAMS        always
#   QUALDEN_PRODUCT_EPOCH_PROGRAMS  with SOURCE_DATE_EPOCH set
# packaging/product-programs.txt in the build folder lists them by name, the
# triplet written <triplet>, for the check of what docs/building.md lists.
set(QUALDEN_PRODUCT_PROGRAMS ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${CMAKE_MAKE_PROGRAM} sh
    ${QUALDEN_HOST_CXX} as ld
    ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER} ${QUALDEN_WIDL}
    ${CMAKE_AR} ${CMAKE_RANLIB} ${CMAKE_DLLTOOL} ${QUALDEN_MINGW_TRIPLET}-as ${QUALDEN_LLVM_DLLTOOL})
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND QUALDEN_PRODUCT_PROGRAMS bash ld.lld ${QUALDEN_MINGW_TRIPLET}-gcc ${QUALDEN_OBJCOPY})
endif()
list(REMOVE_DUPLICATES QUALDEN_PRODUCT_PROGRAMS)
set(QUALDEN_PRODUCT_EPOCH_PROGRAMS faketime date)

set(names "")
foreach(kind IN ITEMS always epoch)
    if(kind STREQUAL "always")
        set(programs ${QUALDEN_PRODUCT_PROGRAMS})
    else()
        set(programs ${QUALDEN_PRODUCT_EPOCH_PROGRAMS})
    endif()
    foreach(program IN LISTS programs)
        get_filename_component(name ${program} NAME)
        string(REPLACE "${QUALDEN_MINGW_TRIPLET}" "<triplet>" name ${name})
        string(APPEND names "${kind} ${name}\n")
    endforeach()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/product-programs.txt CONTENT "${names}")
