# Installs the build into a folder of its own, configures consumer/ against
# that tree alone for an MSVC target with clang-cl and with clang, each
# linking with lld-link (find_package(Qualden 1.0 CONFIG) must hand both
# Qualden.lib), builds them and runs the programs under Wine.
#   cmake -DBUILD_DIR=... -DGENERATOR=... -DCONSUMER=... -DTOOLCHAIN=... -DTARGET=... -DCLANG_CL=...
#         -DCLANG=... -DLLD_LINK=... -DSYSTEM_LIBRARIES=... -DWINE_RUN=... -DWINE_STATE=... -P check_consumer.cmake
set(work ${BUILD_DIR}/msvc-consumer-check)
set(installed ${work}/installed)
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${installed}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# clang-cl sets MSVC; clang's GNU-style driver for the same target only
# CMAKE_C_SIMULATE_ID. Both must get Qualden.lib.
foreach(front_end cl gnu)
    if(front_end STREQUAL "cl")
        set(compiler ${CLANG_CL})
        set(wanted_msvc 1)
    else()
        set(compiler ${CLANG})
        set(wanted_msvc "")
    endif()
    set(binary ${work}/consumer-${front_end})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER} -B ${binary} -G ${GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
            -DQUALDEN_MSVC_TARGET=${TARGET} -DQUALDEN_MSVC_FRONT_END=${front_end}
            -DQUALDEN_MSVC_COMPILER=${compiler} -DQUALDEN_MSVC_LLD_LINK=${LLD_LINK}
            -DQUALDEN_MSVC_SYSTEM_LIBRARIES=${SYSTEM_LIBRARIES}
            -DCMAKE_PREFIX_PATH=${installed} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${front_end} consumer did not configure against ${installed}:\n${output}")
    endif()
    if(NOT output MATCHES "MSVC: '${wanted_msvc}', simulating: 'MSVC'")
        message(FATAL_ERROR "the ${front_end} consumer is not the kind of MSVC-style project it should be:\n${output}")
    endif()
    if(NOT output MATCHES "Qualden import library: ${installed}/lib/Qualden.lib\n")
        message(FATAL_ERROR "the package gave the ${front_end} consumer another import library:\n${output}")
    endif()

    execute_process(COMMAND ${CMAKE_COMMAND} --build ${binary}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${front_end} consumer did not build:\n${output}")
    endif()
    execute_process(COMMAND ${WINE_RUN} ${WINE_STATE} ${binary}/consumer.exe
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message(STATUS "${front_end} consumer.exe: ${output}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${front_end} consumer.exe exited with ${status}, wanted 0")
    endif()
endforeach()
