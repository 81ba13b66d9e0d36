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

# The Windows definitions, also for the units that custom commands compile.
if(WIN32)
    set(QUALDEN_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    add_compile_definitions(${QUALDEN_WINDOWS_DEFINITIONS})
endif()

# CodeView for the PDBs lld writes, and the same bytes from two builds of one
# commit in folders of different names: clang's commands and lld's see the
# folders only as relative paths, the objects record "." as where they were
# compiled and the source folder as the root, and the PDB takes a fixed folder
# for the one lld would take from here.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The sources through a link of a fixed name in the build folder: their
    # path from a build folder beside the clone would name the clone's folder.
    file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/source SYMBOLIC)
    set(source_from_build source)
    set(relative_paths ${CMAKE_CURRENT_LIST_DIR}/relative-paths.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}
        ${source_from_build})
    foreach(lang C CXX)
        set(CMAKE_${lang}_COMPILER_LAUNCHER ${relative_paths})
        set(CMAKE_${lang}_LINKER_LAUNCHER ${relative_paths})
    endforeach()
    add_compile_options(-g -gcodeview -ffile-compilation-dir=. -ffile-prefix-map=${source_from_build}/=)
    add_link_options(-Wl,-Xlink=-pdbsourcepath:C:/Qualden)
endif()

if(BUILD_TESTING)
    string(REPLACE ";" " " c_flags "${QUALDEN_C_WARNING_FLAGS}")
    string(REPLACE ";" " " cxx_flags "${QUALDEN_CXX_WARNING_FLAGS}")
    add_test(NAME build_flags COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
        "-DC_FLAGS=${c_flags}" "-DCXX_FLAGS=${cxx_flags}" -P ${CMAKE_CURRENT_LIST_DIR}/check-build-flags.cmake)
endif()
