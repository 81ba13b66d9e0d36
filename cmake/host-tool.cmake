# Builds OUTPUT, a tool for this machine that a build step runs, from SOURCE.
find_program(QUALDEN_HOST_CXX NAMES c++ g++ REQUIRED)
function(qualden_host_tool output source comment)
    add_custom_command(OUTPUT ${output}
        COMMAND ${QUALDEN_HOST_CXX} -std=c++17 -O1 ${QUALDEN_CXX_WARNING_FLAGS} -o ${output} ${source}
        DEPENDS ${source}
        COMMENT "${comment}"
        VERBATIM)
endfunction()
