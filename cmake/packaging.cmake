# `--target package`: a ZIP for callers with the DLL, Varnick.exe, the header,
# the import library, the export list and a short text on use and registration.
# The install() rules that fill it sit beside the targets.
include(${PROJECT_SOURCE_DIR}/packaging/product_programs.cmake)
if(QUALDEN_ARCH STREQUAL "arm64")
    set(QUALDEN_PACKAGE_WINDOWS "ARM64 Windows")
    set(QUALDEN_PACKAGE_CONVENTION "the one calling convention of ARM64 Windows")
    set(QUALDEN_PACKAGE_REGSVR32 "%SystemRoot%\\System32\\regsvr32.exe")
    set(QUALDEN_PACKAGE_REGSVR32_NOTE "Only this, the ARM64 regsvr32, can load the ARM64 DLL.")
    set(QUALDEN_PACKAGE_DEF_BINDING "binding the exports by name")
elseif(QUALDEN_ARCH_BITS EQUAL 64)
    set(QUALDEN_PACKAGE_WINDOWS "64-bit x86 Windows")
    set(QUALDEN_PACKAGE_CONVENTION "the one calling convention of 64-bit Windows")
    set(QUALDEN_PACKAGE_REGSVR32 "%SystemRoot%\\System32\\regsvr32.exe")
    set(QUALDEN_PACKAGE_REGSVR32_NOTE "Only this, the 64-bit regsvr32, can load the 64-bit DLL.")
    set(QUALDEN_PACKAGE_DEF_BINDING "binding the exports by name")
else()
    set(QUALDEN_PACKAGE_WINDOWS "32-bit x86 Windows")
    set(QUALDEN_PACKAGE_CONVENTION "stdcall: arguments pushed right to left, removed by the callee")
    set(QUALDEN_PACKAGE_REGSVR32 "%SystemRoot%\\SysWOW64\\regsvr32.exe")
    set(QUALDEN_PACKAGE_REGSVR32_NOTE "That is the 32-bit regsvr32 of 64-bit Windows; on 32-bit Windows\n  use the one in System32.")
    # See qualden_install_msvc_def: no other spelling binds _TestAddNum@8 to TestAddNum.
    set(QUALDEN_PACKAGE_DEF_BINDING "binding the exports by ordinal")
endif()
# The toolchains README.txt names, and the MinGW-style link lines it gives,
# each run as written by the package's test.
if(QUALDEN_ARCH STREQUAL "arm64")
    set(QUALDEN_PACKAGE_MSVC_PROMPT "an ARM64 developer command prompt (vcvarsall arm64)")
    # MinGW-w64 GCC has no ARM64 target: an LLVM MinGW toolchain's driver.
    set(QUALDEN_PACKAGE_MINGW_COMPILER "LLVM MinGW for ARM64")
    set(QUALDEN_PACKAGE_MINGW_CC ${QUALDEN_MINGW_TRIPLET}-clang)
    set(QUALDEN_PACKAGE_CLANG_LINKING "")
else()
    set(QUALDEN_PACKAGE_MSVC_PROMPT "a developer command prompt of the same bitness")
    set(QUALDEN_PACKAGE_MINGW_COMPILER "MinGW-w64 GCC (in a MinGW-w64 shell on Windows it is plain gcc)")
    set(QUALDEN_PACKAGE_MINGW_CC ${QUALDEN_MINGW_TRIPLET}-gcc)
    set(QUALDEN_PACKAGE_CLANG_LINKING "  clang for the same target, from a POSIX shell; the last -L names the cross
  GCC's own library folder, which Debian's clang does not find by itself:

    clang --target=${QUALDEN_MINGW_TRIPLET} -Iinclude caller.c -Llib -lQualden -loleaut32 -L\"$(${QUALDEN_MINGW_TRIPLET}-gcc -print-file-name=)\" -o caller.exe

")
endif()
if(QUALDEN_PACKAGE_CLANG_LINKING STREQUAL "")
    set(QUALDEN_PACKAGE_LINK_LINES 1)
else()
    set(QUALDEN_PACKAGE_LINK_LINES 2)
endif()

# The component's identity, as library/CMakeLists.txt read it from the IDL,
# for the ZIP's text and the installer's registry rows.
foreach(name IN ITEMS QUALDEN_IDL_library_UUID QUALDEN_IDL_interface_UUID QUALDEN_IDL_coclass_UUID
        QUALDEN_PROG_ID QUALDEN_THREADING_MODEL QUALDEN_TYPELIB_MAJOR QUALDEN_TYPELIB_MINOR QUALDEN_TYPELIB_LCID)
    get_directory_property(${name} DIRECTORY ${PROJECT_SOURCE_DIR}/library DEFINITION ${name})
    if("${${name}}" STREQUAL "")
        message(FATAL_ERROR "library/CMakeLists.txt set no ${name}")
    endif()
endforeach()

# A Windows text file: CRLF line ends, so that Notepad shows its lines.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt
    @ONLY NEWLINE_STYLE WIN32)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

# The CMake package: find_package(Qualden 1.0 CONFIG) gives Qualden::Qualden.
include(CMakePackageConfigHelpers)
set(QUALDEN_CMAKE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packaging/cmake)
configure_file(${PROJECT_SOURCE_DIR}/packaging/QualdenConfig.cmake.in
    ${QUALDEN_CMAKE_PACKAGE_DIR}/QualdenConfig.cmake @ONLY)
# Not ARCH_INDEPENDENT: a 64-bit consumer must not take the 32-bit DLL. The
# pointer size that file checks cannot tell x64 from ARM64: the architecture
# is checked after it.
write_basic_package_version_file(${QUALDEN_CMAKE_PACKAGE_DIR}/QualdenConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
file(READ ${PROJECT_SOURCE_DIR}/packaging/QualdenConfigArchitecture.cmake.in architecture_check)
string(CONFIGURE "${architecture_check}" architecture_check @ONLY)
file(APPEND ${QUALDEN_CMAKE_PACKAGE_DIR}/QualdenConfigVersion.cmake "\n${architecture_check}")
install(FILES ${QUALDEN_CMAKE_PACKAGE_DIR}/QualdenConfig.cmake ${QUALDEN_CMAKE_PACKAGE_DIR}/QualdenConfigVersion.cmake
    DESTINATION lib/cmake/Qualden)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Qualden)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(QUALDEN_PACKAGE_NAME Qualden-${PROJECT_VERSION}-${QUALDEN_PACKAGE_PLATFORM})
set(CPACK_PACKAGE_FILE_NAME ${QUALDEN_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_SOURCE_GENERATOR "")
# The binaries each package ships, as paths in the installed tree.
set(QUALDEN_SHIPPED_BINARIES bin/Qualden.dll bin/Varnick.exe)
include(${CMAKE_CURRENT_LIST_DIR}/signing.cmake)
set(CPACK_PRE_BUILD_SCRIPTS "")
if(QUALDEN_SIGN)
    list(APPEND CPACK_PRE_BUILD_SCRIPTS ${QUALDEN_SIGN_PACKAGE_SCRIPT})
endif()
# Beside the ZIP, where lld writes PDBs, a second one laid out as a symbol
# store, made from the staged tree once it is signed.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QUALDEN_SYMBOLS_FILE_NAME ${QUALDEN_PACKAGE_NAME}-symbols.zip)
    set(CPACK_QUALDEN_SYMBOLS_FILE_NAME ${QUALDEN_SYMBOLS_FILE_NAME})
    set(CPACK_QUALDEN_SYMBOL_BINARIES ${QUALDEN_SHIPPED_BINARIES})
    set(CPACK_QUALDEN_CMAKE_COMMAND ${CMAKE_COMMAND})
    list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/symbol_store.cmake)
endif()
include(CPack)

if(BUILD_TESTING)
    # CPack runs the build folder's build first.
    qualden_add_wine_test(package_contents COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPACKAGE_NAME=${QUALDEN_PACKAGE_NAME}
        -DLINK_LINES=${QUALDEN_PACKAGE_LINK_LINES}
        -DCONSUMER=${PROJECT_SOURCE_DIR}/packaging/consumer/consumer.c
        -DWINE_RUN=${QUALDEN_WINE_RUN} -DWINE_STATE=${QUALDEN_WINE_STATE}
        -P ${PROJECT_SOURCE_DIR}/packaging/check_package.cmake
        RESOURCE_LOCK build_folder)

    # A consumer project that knows the installed tree alone: configured with
    # find_package, built and run under Wine.
    qualden_add_wine_test(cmake_package COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${CMAKE_BINARY_DIR} -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE} -DGENERATOR=${CMAKE_GENERATOR}
        -DCONSUMER=${PROJECT_SOURCE_DIR}/packaging/consumer
        -DWINE_RUN=${QUALDEN_WINE_RUN} -DWINE_STATE=${QUALDEN_WINE_STATE}
        -P ${PROJECT_SOURCE_DIR}/packaging/check_cmake_package.cmake)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/installer.cmake)
