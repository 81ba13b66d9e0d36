# Makes the package, unpacks it and checks it the way a caller would use it:
# the expected files and nothing else, then a C program compiled against the
# unpacked header and import library alone, run under Wine.
#   cmake -DBUILD_DIR=... -DPACKAGE_NAME=... -DC_COMPILER=... -DCONSUMER=.../consumer.c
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
set(wanted LICENSE README.txt bin/Qualden.dll bin/Qualden.pdb bin/Varnick.exe bin/Varnick.pdb include/qualden.h include/qualden_codes.h
    lib/libQualden.dll.a lib/qualden.def
    lib/cmake/Qualden/QualdenConfig.cmake lib/cmake/Qualden/QualdenConfigVersion.cmake)
list(SORT wanted)
if(NOT found STREQUAL wanted)
    message(FATAL_ERROR "${PACKAGE_NAME}.zip holds\n  ${found}\nwanted\n  ${wanted}")
endif()

# The line the package's README gives for linking from C, on the consumer
# that the CMake package's test builds too.
execute_process(COMMAND ${C_COMPILER} -Iinclude ${CONSUMER} -Llib -lQualden -o bin/caller.exe
    WORKING_DIRECTORY ${root} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${WINE_RUN} ${WINE_STATE} ${root}/bin/caller.exe RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "caller.exe linked against the package exited with ${status}, wanted 0")
endif()
message(STATUS "${PACKAGE_NAME}.zip: the expected files, and a caller linked against it runs")
