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

# Builds OUTPUT, a tool for this machine that a build step runs, from SOURCE.
find_program(QUALDEN_HOST_CXX NAMES c++ g++ REQUIRED)
function(qualden_host_tool output source comment)
    add_custom_command(OUTPUT ${output}
        COMMAND ${QUALDEN_HOST_CXX} -std=c++17 -O1 ${QUALDEN_CXX_WARNING_FLAGS} -o ${output} ${source}
        DEPENDS ${source}
        COMMENT "${comment}"
        VERBATIM)
endfunction()

# lld 14 writes every export directory with ordinal base 0, and so an empty
# slot 0; a tool built for this machine gives a library the base GNU ld does,
# its lowest ordinal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QUALDEN_ONE_BASED_EXPORTS ${CMAKE_BINARY_DIR}/tools/one_based_exports)
    qualden_host_tool(${QUALDEN_ONE_BASED_EXPORTS} ${PROJECT_SOURCE_DIR}/tools/export_base/one_based_exports.cpp
        "Building the export base tool for the build machine")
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
# SOURCE_DATE_EPOCH: when that is set, widl runs with its clock stopped at
# that time (faketime's clock would otherwise run on from it, and a widl
# slowed by a busy machine would stamp a later second).
set(QUALDEN_WIDL_COMMAND ${QUALDEN_WIDL})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    find_program(QUALDEN_FAKETIME faketime REQUIRED)
    string(TIMESTAMP widl_time "%Y-%m-%d %H:%M:%S" UTC)
    set(QUALDEN_WIDL_COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${QUALDEN_FAKETIME} -f ${widl_time} ${QUALDEN_WIDL})
endif()

# Installs the PDB lld writes beside a binary (GCC writes none).
function(qualden_install_pdb target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        install(FILES $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb DESTINATION bin)
    endif()
endfunction()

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

set(QUALDEN_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
set(QUALDEN_WINE_ENV ${CMAKE_CURRENT_LIST_DIR}/wine-env.sh)

# A Wine test state: a private prefix and display in folder STATE, set up by
# the test FIXTURE_setup before the first test that requires FIXTURE and torn
# down by FIXTURE_teardown after the last. SETUP and TEARDOWN replace
# wine-env.sh's own commands; ENVIRONMENT goes to both. Every state but the
# shared one keeps its own prefix even when QUALDEN_WINEPREFIX names another.
function(qualden_add_wine_fixture fixture state)
    cmake_parse_arguments(arg "" "" "SETUP;TEARDOWN;ENVIRONMENT" ${ARGN})
    if(NOT arg_SETUP)
        set(arg_SETUP ${QUALDEN_WINE_ENV} setup ${state})
    endif()
    if(NOT arg_TEARDOWN)
        set(arg_TEARDOWN ${QUALDEN_WINE_ENV} teardown ${state})
    endif()
    set(environment ${arg_ENVIRONMENT})
    if(NOT state STREQUAL QUALDEN_WINE_STATE)
        list(APPEND environment QUALDEN_WINEPREFIX=)
    endif()
    add_test(NAME ${fixture}_setup COMMAND ${arg_SETUP})
    add_test(NAME ${fixture}_teardown COMMAND ${arg_TEARDOWN})
    set_tests_properties(${fixture}_setup PROPERTIES FIXTURES_SETUP ${fixture} RUN_SERIAL TRUE TIMEOUT 300
        ENVIRONMENT "QUALDEN_WINEARCH=${QUALDEN_WINEARCH};${environment}")
    set_tests_properties(${fixture}_teardown PROPERTIES FIXTURES_CLEANUP ${fixture} RUN_SERIAL TRUE
        ENVIRONMENT "${environment}")
    set_property(GLOBAL PROPERTY QUALDEN_WINE_FIXTURE_STATE_${fixture} ${state})
endfunction()

# The state most Windows tests share; a test executable given by its target
# name runs there through wine-run.sh, the cross-compiling emulator.
set(QUALDEN_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUALDEN_WINE_RUN} ${QUALDEN_WINE_STATE})
if(BUILD_TESTING)
    qualden_add_wine_fixture(wine ${QUALDEN_WINE_STATE})
endif()

# A Windows test: runs under Wine in FIXTURE's state (the shared one unless
# given), runs alone. In another state a test executable's target name runs
# through wine-run.sh there.
function(qualden_add_wine_test name)
    cmake_parse_arguments(arg "" "LOCALE;TIMEOUT;FIXTURE;WORKING_DIRECTORY" "COMMAND;ENVIRONMENT" ${ARGN})
    if(NOT arg_LOCALE)
        set(arg_LOCALE zh_CN.UTF-8)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    if(NOT arg_FIXTURE)
        set(arg_FIXTURE wine)
    endif()
    set(command ${arg_COMMAND})
    set(environment QUALDEN_LOCALE=${arg_LOCALE} ${arg_ENVIRONMENT})
    if(NOT arg_FIXTURE STREQUAL wine)
        get_property(state GLOBAL PROPERTY QUALDEN_WINE_FIXTURE_STATE_${arg_FIXTURE})
        if(NOT state)
            message(FATAL_ERROR "${name}: no Wine fixture ${arg_FIXTURE}")
        endif()
        list(POP_FRONT command program)
        if(TARGET ${program})
            set(program $<TARGET_FILE:${program}>)
        endif()
        set(command ${QUALDEN_WINE_RUN} ${state} ${program} ${command})
        list(APPEND environment QUALDEN_WINEPREFIX=)
    endif()
    if(arg_WORKING_DIRECTORY)
        add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    else()
        add_test(NAME ${name} COMMAND ${command})
    endif()
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED ${arg_FIXTURE}
        RUN_SERIAL TRUE
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT "${environment}")
endfunction()
