# Export lists and the import libraries made from them for MSVC-style linkers.

# x64 has one calling convention and no decoration: an export list for it is
# the x86 one without the stdcall suffixes (TestAddNum@8 becomes TestAddNum;
# the ordinals, " @1", stay).
function(qualden_undecorate variable)
    string(REGEX REPLACE "([A-Za-z0-9_])@[0-9]+" "\\1" text "${${variable}}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(qualden_undecorated_def source output)
    file(READ ${source} text)
    qualden_undecorate(text)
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

# The export list the packages ship, in the spelling of MSVC's `lib /def:`,
# so that an import library made from it links and loads. On x86 that tool
# binds a symbol to an export of the same name: an undecorated name gives the
# C symbol _TestAddNum, which a stdcall caller (_TestAddNum@8) does not link
# against, and a decorated one imports a name the DLL does not export. An
# ordinal joins the two: there the five exports are NONAME. x64 has no
# decoration: its list binds by name.
#   qualden_install_msvc_def(SOURCE)   SOURCE in the MinGW spelling
# Sets the global property QUALDEN_MSVC_DEF to the file it installs in lib/.
function(qualden_install_msvc_def source)
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/msvc/${name})
    file(STRINGS ${source} lines)
    if(QUALDEN_ARCH STREQUAL "x86")
        set(text "; The exports of Qualden.dll, for lib /def: (MSVC). The five plain ones bind
; by ordinal: their stdcall symbols (_TestAddNum@8) stand for exports
; without decoration. MinGW-w64 links lib/libQualden.dll.a.\n")
    else()
        set(text "; The exports of Qualden.dll, for lib /def: (MSVC) or another toolchain.\n")
    endif()
    foreach(line IN LISTS lines)
        if(NOT QUALDEN_ARCH STREQUAL "x86")
            qualden_undecorate(line)
        elseif(line MATCHES "^( +)([A-Za-z_][A-Za-z0-9_]*@[0-9]+)( +@[0-9]+)( +PRIVATE)?$")
            if(CMAKE_MATCH_4)
                set(line "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
            else()
                set(line "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}${CMAKE_MATCH_3} NONAME")
            endif()
        endif()
        string(APPEND text "${line}\n")
    endforeach()
    file(WRITE ${output} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    set_property(GLOBAL PROPERTY QUALDEN_MSVC_DEF ${output})
    install(FILES ${output} DESTINATION lib)
endfunction()
