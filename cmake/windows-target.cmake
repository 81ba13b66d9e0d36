# Settings shared by every Windows binary of the project.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# No MinGW runtime DLL beside the binaries: the C++ runtime is linked in.
add_link_options(-static -Wl,--gc-sections $<$<CONFIG:Release>:-s>)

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

# lld 14 writes every export directory with ordinal base 0, and so an empty
# slot 0; a tool built for this machine gives a library the base GNU ld does,
# its lowest ordinal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(QUALDEN_HOST_CXX NAMES c++ g++ REQUIRED)
    set(QUALDEN_ONE_BASED_EXPORTS ${CMAKE_BINARY_DIR}/tools/one_based_exports)
    add_custom_command(OUTPUT ${QUALDEN_ONE_BASED_EXPORTS}
        COMMAND ${QUALDEN_HOST_CXX} -std=c++17 -O1 ${QUALDEN_CXX_WARNING_FLAGS} -o ${QUALDEN_ONE_BASED_EXPORTS}
                ${PROJECT_SOURCE_DIR}/tools/export_base/one_based_exports.cpp
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/export_base/one_based_exports.cpp
        COMMENT "Building the export base tool for the build machine"
        VERBATIM)
    add_custom_target(one_based_exports DEPENDS ${QUALDEN_ONE_BASED_EXPORTS})
endif()
function(qualden_one_based_exports target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_dependencies(${target} one_based_exports)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${QUALDEN_ONE_BASED_EXPORTS} $<TARGET_FILE:${target}>
            VERBATIM)
    endif()
endfunction()

# widl stamps each type library with the time it runs and knows nothing of
# SOURCE_DATE_EPOCH: when that is set, widl runs at that time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    find_program(QUALDEN_FAKETIME faketime REQUIRED)
    string(TIMESTAMP widl_time "%Y-%m-%d %H:%M:%S" UTC)
    set(QUALDEN_WIDL ${CMAKE_COMMAND} -E env TZ=UTC ${QUALDEN_FAKETIME} ${widl_time} ${QUALDEN_WIDL})
endif()

# Installs the PDB lld writes beside a binary (GCC writes none).
function(qualden_install_pdb target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        install(FILES $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb DESTINATION bin)
    endif()
endfunction()

set(QUALDEN_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
set(QUALDEN_WINE_ENV ${CMAKE_CURRENT_LIST_DIR}/wine-env.sh)

# Windows test executables run through wine-run.sh in one shared state folder,
# set up by the fixture below before the first of them and torn down after.
set(QUALDEN_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUALDEN_WINEARCH win64)
else()
    set(QUALDEN_WINEARCH win32)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUALDEN_WINE_RUN} ${QUALDEN_WINE_STATE})

add_test(NAME wine_setup COMMAND ${QUALDEN_WINE_ENV} setup ${QUALDEN_WINE_STATE})
add_test(NAME wine_teardown COMMAND ${QUALDEN_WINE_ENV} teardown ${QUALDEN_WINE_STATE})
set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "QUALDEN_WINEARCH=${QUALDEN_WINEARCH}")
set_tests_properties(wine_teardown PROPERTIES FIXTURES_CLEANUP wine)

# A Windows test: runs under Wine, needs the fixture, runs alone.
function(qualden_add_wine_test name)
    cmake_parse_arguments(arg "" "LOCALE;TIMEOUT" "COMMAND" ${ARGN})
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    if(NOT arg_LOCALE)
        set(arg_LOCALE zh_CN.UTF-8)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED wine
        RUN_SERIAL TRUE
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT "QUALDEN_LOCALE=${arg_LOCALE}")
endfunction()
