# Installs the build into a folder of its own and builds packaging/consumer
# against that tree alone with find_package(Qualden 1.0 CONFIG), runs the
# program under Wine (also with a toolchain file that looks for packages in
# its root only, through Qualden_DIR), and checks that a consumer of another
# architecture, and one asking for version 2.0, are turned away.
#   cmake -DBUILD_DIR=... -DTOOLCHAIN=... -DGENERATOR=... -DCONSUMER=... -DWINE_RUN=... -DWINE_STATE=...
#         -P check_cmake_package.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/consumer-check.cmake)
set(work ${BUILD_DIR}/cmake-package-check)

# After configure_consumer(... status output): the consumer must have been
# turned away (else FATAL_ERROR FOUND), with output matching every pattern
# after OTHER (else FATAL_ERROR OTHER and the output).
function(expect_refused found other)
    if(status EQUAL 0)
        message(FATAL_ERROR "${found}")
    endif()
    foreach(pattern IN LISTS ARGN)
        if(NOT output MATCHES "${pattern}")
            message(FATAL_ERROR "${other}:\n${output}")
        endif()
    endforeach()
endfunction()

install_for_consumers(${work})
foreach(file QualdenConfig.cmake QualdenConfigVersion.cmake)
    if(NOT EXISTS ${installed}/lib/cmake/Qualden/${file})
        message(FATAL_ERROR "cmake --install wrote no lib/cmake/Qualden/${file}")
    endif()
endforeach()

configure_consumer(${TOOLCHAIN} ${work}/consumer status output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the consumer did not configure against ${installed}:\n${output}")
endif()
if(NOT output MATCHES "Qualden import library: ${installed}/lib/libQualden.dll.a\n")
    message(FATAL_ERROR "the package gave the MinGW consumer another import library:\n${output}")
endif()
file(STRINGS ${work}/consumer/CMakeCache.txt found_dir REGEX "^Qualden_DIR:")
if(NOT found_dir STREQUAL "Qualden_DIR:PATH=${installed}/lib/cmake/Qualden")
    message(FATAL_ERROR "the consumer found the package elsewhere: ${found_dir}")
endif()
build_and_run_consumer(${work}/consumer "the consumer")

# A MinGW toolchain file as cross builds usually end theirs, packages looked
# for inside the target's root only: there CMAKE_PREFIX_PATH (outside that
# root) finds no package, and Qualden_DIR does, as the packaging text says.
set(root_only ${work}/root-only-toolchain.cmake)
file(WRITE ${root_only} "include(${TOOLCHAIN})\nset(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n")
configure_consumer(${root_only} ${work}/root-only-prefix-path status output)
expect_refused("with CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY, CMAKE_PREFIX_PATH found the package:\n${output}"
    "with CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY, the consumer failed for another reason"
    "Could not find a package configuration file provided by \"Qualden\"")
configure_consumer(${root_only} ${work}/root-only status output -DQualden_DIR=${installed}/lib/cmake/Qualden)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "with CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY, Qualden_DIR did not find the package:\n${output}")
endif()
build_and_run_consumer(${work}/root-only "the consumer with a root-only toolchain file")

# The same consumer for another architecture must not take this DLL: the
# other bitness, and for ARM64 the x64 build of the same bitness.
if(TOOLCHAIN MATCHES "i686")
    string(REPLACE "i686" "x86_64" other ${TOOLCHAIN})
elseif(TOOLCHAIN MATCHES "aarch64")
    string(REPLACE "aarch64" "x86_64" other ${TOOLCHAIN})
else()
    string(REPLACE "x86_64" "i686" other ${TOOLCHAIN})
endif()
configure_consumer(${other} ${work}/other-architecture status output)
expect_refused("a consumer of another architecture found this package"
    "a consumer of another architecture failed for another reason" "considered but not accepted")

# A later major version promises what 1.0 does not: the version file refuses it.
configure_consumer(${TOOLCHAIN} ${work}/wants-2.0 status output -DQUALDEN_WANTED_VERSION=2.0)
expect_refused("a consumer asking for Qualden 2.0 found this package"
    "a consumer asking for Qualden 2.0 failed for another reason"
    "compatible with requested version \"2\\.0\"" "considered but not accepted")
message(STATUS "find_package(Qualden 1.0 CONFIG) works against the installed tree, for this architecture and 1.x only")
