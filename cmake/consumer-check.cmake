# What the checks of the CMake package share, for scripts run with -P that set
# BUILD_DIR, GENERATOR, CONSUMER, WINE_RUN and WINE_STATE: the build installed
# into a folder of its own, and a consumer project configured against that
# tree alone, built, and run under Wine.

# Installs BUILD_DIR into a fresh WORK/installed and sets `installed` to it.
macro(install_for_consumers work)
    set(installed ${work}/installed)
    file(REMOVE_RECURSE ${work})
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${installed}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endmacro()

# configure_consumer(TOOLCHAIN BINARY RESULT_VAR OUTPUT_VAR [-DNAME=VALUE...])
function(configure_consumer toolchain binary result_var output_var)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER} -B ${binary} -G ${GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=Release ${ARGN}
            -DCMAKE_PREFIX_PATH=${installed} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# Builds the consumer configured in BINARY and runs its consumer.exe, which
# must end with 0; LABEL names the consumer in what goes wrong.
function(build_and_run_consumer binary label)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${binary}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${label} did not build:\n${output}")
    endif()
    execute_process(COMMAND ${WINE_RUN} ${WINE_STATE} ${binary}/consumer.exe
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message(STATUS "${label}, consumer.exe: ${output}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${label}: consumer.exe exited with ${status}, wanted 0")
    endif()
endfunction()
