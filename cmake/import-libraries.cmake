# Export lists and the import libraries made from them for MSVC-style linkers.

# x64 has one calling convention and no decoration: an export list for it is
# the x86 one without the stdcall suffixes (TestAddNum@8 becomes TestAddNum;
# the ordinals, " @1", stay).
function(qualden_undecorated_def source output)
    file(READ ${source} text)
    string(REGEX REPLACE "([A-Za-z0-9_])@[0-9]+" "\\1" text "${text}")
    file(WRITE ${output} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# An import library that MSVC-style linkers take with their defaults, made
# from an x86 export list: GNU import library members fail the /safeseh check
# of x86 links, and llvm-dlltool -k binds the stdcall-decorated names
# (_TestAddNum@8) that such callers look for to the undecorated exports.
find_program(QUALDEN_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool PATHS /usr/lib/llvm-14/bin
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
function(qualden_msvc_import_library def output)
    if(NOT QUALDEN_ARCH STREQUAL "x86")
        get_filename_component(name ${def} NAME)
        set(undecorated ${CMAKE_CURRENT_BINARY_DIR}/undecorated/${name})
        qualden_undecorated_def(${def} ${undecorated})
        set(def ${undecorated})
    endif()
    add_custom_command(OUTPUT ${output}
        COMMAND ${QUALDEN_LLVM_DLLTOOL} -m ${QUALDEN_DLLTOOL_MACHINE} -k -d ${def} -l ${output}
        DEPENDS ${def}
        VERBATIM)
endfunction()
