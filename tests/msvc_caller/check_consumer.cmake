# Installs the build into a folder of its own, configures consumer/ against
# that tree alone for an MSVC target with clang-cl and with clang, each
# linking with lld-link (find_package(Qualden 1.0 CONFIG) must hand both
# Qualden.lib), builds them and runs the programs under Wine.
#   cmake -DBUILD_DIR=... -DGENERATOR=... -DCONSUMER=... -DTOOLCHAIN=... -DTARGET=... -DCLANG_CL=...
#         -DCLANG=... -DLLD_LINK=... -DSYSTEM_LIBRARIES=... -DWINE_RUN=... -DWINE_STATE=... -P check_consumer.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/consumer-check.cmake)
set(work ${BUILD_DIR}/msvc-consumer-check)
install_for_consumers(${work})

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
    configure_consumer(${TOOLCHAIN} ${binary} status output
        -DQUALDEN_MSVC_TARGET=${TARGET} -DQUALDEN_MSVC_FRONT_END=${front_end}
        -DQUALDEN_MSVC_COMPILER=${compiler} -DQUALDEN_MSVC_LLD_LINK=${LLD_LINK}
        -DQUALDEN_MSVC_SYSTEM_LIBRARIES=${SYSTEM_LIBRARIES})
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${front_end} consumer did not configure against ${installed}:\n${output}")
    endif()
    if(NOT output MATCHES "MSVC: '${wanted_msvc}', simulating: 'MSVC'")
        message(FATAL_ERROR "the ${front_end} consumer is not the kind of MSVC-style project it should be:\n${output}")
    endif()
    if(NOT output MATCHES "Qualden import library: ${installed}/lib/Qualden.lib\n")
        message(FATAL_ERROR "the package gave the ${front_end} consumer another import library:\n${output}")
    endif()
    build_and_run_consumer(${binary} "the ${front_end} consumer")
endforeach()
