set(QUALDEN_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
set(QUALDEN_WINE_ENV ${CMAKE_CURRENT_LIST_DIR}/wine-env.sh)

# A Wine test state: a private prefix and display in folder STATE, set up by
# the test FIXTURE_setup before the first test that requires FIXTURE and torn
# down by FIXTURE_teardown after the last. SETUP and TEARDOWN replace
# wine-env.sh's own commands; ENVIRONMENT goes to both. WITHIN names the
# fixture whose state (STATE again) this one adds to: its setup and teardown,
# and every test of it, require that one too. Every state but the shared one
# keeps its own prefix even when QUALDEN_WINEPREFIX names another. A build
# whose Wine needs a fixture of its own below every state names it in
# QUALDEN_WINE_BASE_FIXTURE, and the changes its Wine needs in the environment
# in QUALDEN_WINE_ENVIRONMENT_MODIFICATION.
function(qualden_add_wine_fixture fixture state)
    cmake_parse_arguments(arg "" "WITHIN" "SETUP;TEARDOWN;ENVIRONMENT" ${ARGN})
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
    set(required ${QUALDEN_WINE_BASE_FIXTURE})
    if(arg_WITHIN)
        get_property(required GLOBAL PROPERTY QUALDEN_WINE_FIXTURE_REQUIRED_${arg_WITHIN})
        list(PREPEND required ${arg_WITHIN})
    endif()
    add_test(NAME ${fixture}_setup COMMAND ${arg_SETUP})
    add_test(NAME ${fixture}_teardown COMMAND ${arg_TEARDOWN})
    set_tests_properties(${fixture}_setup PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300
        ENVIRONMENT "QUALDEN_WINEARCH=${QUALDEN_WINEARCH};${environment}")
    set_tests_properties(${fixture}_teardown PROPERTIES FIXTURES_CLEANUP ${fixture} ENVIRONMENT "${environment}")
    if(required)
        set_tests_properties(${fixture}_setup ${fixture}_teardown PROPERTIES FIXTURES_REQUIRED "${required}")
    endif()
    if(QUALDEN_WINE_ENVIRONMENT_MODIFICATION)
        set_tests_properties(${fixture}_setup ${fixture}_teardown PROPERTIES
            ENVIRONMENT_MODIFICATION "${QUALDEN_WINE_ENVIRONMENT_MODIFICATION}")
    endif()
    set_property(GLOBAL PROPERTY QUALDEN_WINE_FIXTURE_STATE_${fixture} ${state})
    set_property(GLOBAL PROPERTY QUALDEN_WINE_FIXTURE_REQUIRED_${fixture} ${required})
endfunction()

# The state most Windows tests share; a test executable given by its target
# name runs there through wine-run.sh, the cross-compiling emulator.
set(QUALDEN_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUALDEN_WINE_RUN} ${QUALDEN_WINE_STATE})
if(BUILD_TESTING)
    if(QUALDEN_ARCH STREQUAL "arm64")
        include(${CMAKE_CURRENT_LIST_DIR}/arm64-wine.cmake)
    endif()
    qualden_add_wine_fixture(wine ${QUALDEN_WINE_STATE})
endif()
