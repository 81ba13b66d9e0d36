# Settings shared by every Windows binary of the project.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# No MinGW runtime DLL beside the binaries: the C++ runtime is linked in.
add_link_options(-static -Wl,--gc-sections $<$<CONFIG:Release>:-s>)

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

if(BUILD_TESTING)
    add_test(NAME wine_setup COMMAND ${QUALDEN_WINE_ENV} setup ${QUALDEN_WINE_STATE})
    add_test(NAME wine_teardown COMMAND ${QUALDEN_WINE_ENV} teardown ${QUALDEN_WINE_STATE})
    set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "QUALDEN_WINEARCH=${QUALDEN_WINEARCH}")
    set_tests_properties(wine_teardown PROPERTIES FIXTURES_CLEANUP wine)
endif()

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
