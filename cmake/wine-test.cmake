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
