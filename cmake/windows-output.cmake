# Where every Windows binary goes, and how each links.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# No MinGW runtime DLL beside the binaries: the C++ runtime is linked in.
add_link_options(-static -Wl,--gc-sections $<$<CONFIG:Release>:-s>)
