# Warnings, definitions and code layout for every target of every preset,
# native and Windows alike. Included before any subdirectory, so nothing
# builds without them.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The warnings, also for the units that custom commands compile by hand. The
# C callers use the usual GetProcAddress casts, which ISO C calls pedantic;
# every C++ unit holds to -Wpedantic.
set(QUALDEN_C_WARNING_FLAGS -Wall -Wextra -Werror)
set(QUALDEN_CXX_WARNING_FLAGS ${QUALDEN_C_WARNING_FLAGS} -Wpedantic)

add_compile_options(
    "$<IF:$<COMPILE_LANGUAGE:CXX>,${QUALDEN_CXX_WARNING_FLAGS},${QUALDEN_C_WARNING_FLAGS}>"
    -ffunction-sections -fdata-sections
    $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8>
)

if(WIN32)
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()

if(BUILD_TESTING)
    string(REPLACE ";" " " c_flags "${QUALDEN_C_WARNING_FLAGS}")
    string(REPLACE ";" " " cxx_flags "${QUALDEN_CXX_WARNING_FLAGS}")
    add_test(NAME build_flags COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
        "-DC_FLAGS=${c_flags}" "-DCXX_FLAGS=${cxx_flags}" -P ${CMAKE_CURRENT_LIST_DIR}/check-build-flags.cmake)
endif()
