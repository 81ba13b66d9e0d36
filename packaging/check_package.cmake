# Makes the package, unpacks it and checks it the way a caller would use it:
# the expected files and nothing else, then a C program built by each link
# line of its text against the unpacked folder alone, run under Wine.
#   cmake -DBUILD_DIR=... -DPACKAGE_NAME=... -DLINK_LINES=N -DCONSUMER=.../consumer.c
#         -DWINE_RUN=... -DWINE_STATE=... -P check_package.cmake
set(unpacked ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${unpacked})
file(MAKE_DIRECTORY ${unpacked})

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP -B ${unpacked}/made
    WORKING_DIRECTORY ${BUILD_DIR} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${unpacked}/made/${PACKAGE_NAME}.zip
    WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)

set(root ${unpacked}/${PACKAGE_NAME})
file(GLOB_RECURSE found RELATIVE ${root} ${root}/*)
list(SORT found)
set(wanted LICENSE README.txt bin/Qualden.dll bin/Qualden.manifest bin/Qualden.pdb bin/Varnick.exe bin/Varnick.pdb
    include/qualden.h include/qualden_catch.h include/qualden_codes.h
    lib/Qualden.lib lib/libQualden.dll.a lib/qualden.def
    lib/cmake/Qualden/QualdenConfig.cmake lib/cmake/Qualden/QualdenConfigVersion.cmake)
list(SORT wanted)
if(NOT found STREQUAL wanted)
    message(FATAL_ERROR "${PACKAGE_NAME}.zip holds\n  ${found}\nwanted\n  ${wanted}")
endif()

# The GCC and clang lines the package's text gives for linking from C, run as
# written from a shell in the unpacked folder, on the consumer that the CMake
# package's test builds too.
file(COPY_FILE ${CONSUMER} ${root}/caller.c)
file(STRINGS ${root}/README.txt text)
set(link_lines "")
foreach(line IN LISTS text)
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line MATCHES "^    ([a-z0-9_-]+-(gcc|clang)|clang) .* caller\\.c ")
        string(STRIP "${line}" line)
        list(APPEND link_lines "${line}")
    endif()
endforeach()
list(LENGTH link_lines count)
if(NOT count EQUAL LINK_LINES)
    message(FATAL_ERROR "README.txt gives ${count} GCC or clang link lines, wanted ${LINK_LINES}:\n${link_lines}")
endif()
foreach(line IN LISTS link_lines)
    file(REMOVE ${root}/caller.exe)
    execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY ${root}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "README.txt's line failed as written:\n  ${line}\n${output}")
    endif()
    # Beside Qualden.dll, where the text says to keep it.
    file(RENAME ${root}/caller.exe ${root}/bin/caller.exe)
    execute_process(COMMAND ${WINE_RUN} ${WINE_STATE} ${root}/bin/caller.exe
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "caller.exe from\n  ${line}\nexited with ${status}, wanted 0:\n${output}")
    endif()
    file(REMOVE ${root}/bin/caller.exe)
endforeach()
message(STATUS "${PACKAGE_NAME}.zip: the expected files, and callers linked by its text run")
