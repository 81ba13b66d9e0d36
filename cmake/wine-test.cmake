# A Windows test: runs under Wine in FIXTURE's state (the shared one unless
# given), side by side with the others; each finds the boxes of its own
# processes. Apart from that they share the state's prefix and display:
#   SERIAL    runs alone, for a test that needs the display's foreground
#             window, which any other test's window or box may take;
#   REGISTRY  runs apart from the others that register the component in the
#             prefix or depend on what is registered there;
#   RESOURCE_LOCK  further ctest locks, such as build_folder for a test that
#             runs this build folder's build.
# In another state a test executable's target name runs through wine-run.sh
# there.
set(QUALDEN_WINE_TEST_OPTIONS SERIAL REGISTRY)
set(QUALDEN_WINE_TEST_KEYWORDS LOCALE TIMEOUT FIXTURE WORKING_DIRECTORY)
set(QUALDEN_WINE_TEST_LISTS COMMAND ENVIRONMENT RESOURCE_LOCK)
function(qualden_add_wine_test name)
    cmake_parse_arguments(arg "${QUALDEN_WINE_TEST_OPTIONS}" "${QUALDEN_WINE_TEST_KEYWORDS}"
        "${QUALDEN_WINE_TEST_LISTS}" ${ARGN})
    if(NOT arg_LOCALE)
        set(arg_LOCALE zh_CN.UTF-8)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    if(NOT arg_FIXTURE)
        set(arg_FIXTURE wine)
    endif()
    get_property(state GLOBAL PROPERTY QUALDEN_WINE_FIXTURE_STATE_${arg_FIXTURE})
    if(NOT state)
        message(FATAL_ERROR "${name}: no Wine fixture ${arg_FIXTURE}")
    endif()
    get_property(fixtures GLOBAL PROPERTY QUALDEN_WINE_FIXTURE_REQUIRED_${arg_FIXTURE})
    list(PREPEND fixtures ${arg_FIXTURE})
    set(command ${arg_COMMAND})
    set(environment QUALDEN_LOCALE=${arg_LOCALE} ${arg_ENVIRONMENT})
    if(NOT state STREQUAL QUALDEN_WINE_STATE)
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
        FIXTURES_REQUIRED "${fixtures}"
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT "${environment}")
    if(arg_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    set(locks ${arg_RESOURCE_LOCK})
    if(arg_REGISTRY)
        list(APPEND locks "registry:${state}")
    endif()
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
    if(QUALDEN_WINE_ENVIRONMENT_MODIFICATION)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${QUALDEN_WINE_ENVIRONMENT_MODIFICATION}")
    endif()
endfunction()
