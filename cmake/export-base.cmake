# lld 14 writes every export directory with ordinal base 0, and so an empty
# slot 0; a tool built for this machine gives a library the base GNU ld does,
# its lowest ordinal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QUALDEN_ONE_BASED_EXPORTS ${CMAKE_BINARY_DIR}/tools/one_based_exports)
    qualden_host_tool(${QUALDEN_ONE_BASED_EXPORTS} ${PROJECT_SOURCE_DIR}/tools/export_base/one_based_exports.cpp
        "Building the export base tool for the build machine")
    add_custom_target(one_based_exports DEPENDS ${QUALDEN_ONE_BASED_EXPORTS})
endif()

# The tool rewrites TARGET after each link; a changed tool links it again, so
# that no binary in bin/ keeps what an older tool made of it.
function(qualden_one_based_exports target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_dependencies(${target} one_based_exports)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QUALDEN_ONE_BASED_EXPORTS})
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${QUALDEN_ONE_BASED_EXPORTS} $<TARGET_FILE:${target}>
            VERBATIM)
    endif()
endfunction()
