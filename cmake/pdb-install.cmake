# Installs the PDB lld writes beside a binary (GCC writes none).
function(qualden_install_pdb target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        install(FILES $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb DESTINATION bin)
    endif()
endfunction()
