# Installs the build into a folder of its own, configures consumer/ against
# that tree alone with clang-cl and lld-link (find_package(Qualden 1.0 CONFIG)
# must hand it Qualden.lib), builds it and runs the program under Wine.
#   cmake -DBUILD_DIR=... -DGENERATOR=... -DCONSUMER=... -DTOOLCHAIN=... -DTARGET=... -DCLANG_CL=...
#         -DLLD_LINK=... -DSYSTEM_LIBRARIES=... -DWINE_RUN=... -DWINE_STATE=... -P check_consumer.cmake
set(work ${BUILD_DIR}/msvc-consumer-check)
set(installed ${work}/installed)
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${installed}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER} -B ${work}/consumer -G ${GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
        -DQUALDEN_MSVC_TARGET=${TARGET} -DQUALDEN_MSVC_CLANG_CL=${CLANG_CL} -DQUALDEN_MSVC_LLD_LINK=${LLD_LINK}
        -DQUALDEN_MSVC_SYSTEM_LIBRARIES=${SYSTEM_LIBRARIES}
        -DCMAKE_PREFIX_PATH=${installed} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the consumer did not configure against ${installed}:\n${output}")
endif()
if(NOT output MATCHES "Qualden import library: ${installed}/lib/Qualden.lib\n")
    message(FATAL_ERROR "the package gave the MSVC-style consumer another import library:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${work}/consumer
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the consumer did not build:\n${output}")
endif()
execute_process(COMMAND ${WINE_RUN} ${WINE_STATE} ${work}/consumer/consumer.exe
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "consumer.exe: ${output}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "consumer.exe exited with ${status}, wanted 0")
endif()
