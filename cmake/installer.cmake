# `--target installer`: package/Qualden-1.0-<platform>.msi, made by wixl from
# the tree `cmake --install` lays out, so whatever the install() rules carry
# the installer carries too.
#
# wixl is needed for this target alone: a build of the products without their
# tests configures without it, and the target then says what is missing.
# Where no MSI can be made, the target still exists and fails saying why.
function(add_failing_installer_target reason)
    add_custom_target(installer
        COMMAND ${CMAKE_COMMAND} -E echo "${reason}"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endfunction()

if(QUALDEN_ARCH STREQUAL "arm64")
    add_failing_installer_target("No installer for ARM64: wixl knows no ARM64 package; the ZIP is the ARM64 build's package.")
    return()
endif()
if(BUILD_TESTING)
    find_program(QUALDEN_WIXL wixl REQUIRED)
else()
    find_program(QUALDEN_WIXL wixl)
endif()
if(NOT QUALDEN_WIXL)
    add_failing_installer_target("The installer target needs wixl (Debian package wixl); configure again once it is installed.")
    return()
endif()
set(QUALDEN_INSTALLER_STAGE ${CMAKE_BINARY_DIR}/package/installer-stage)
set(QUALDEN_INSTALLER ${CMAKE_BINARY_DIR}/package/${QUALDEN_PACKAGE_NAME}.msi)
if(QUALDEN_ARCH STREQUAL "x64")
    set(installer_win64 yes)
    # Fixed for the life of the product: one per platform, since the two
    # install side by side on 64-bit Windows.
    set(installer_defines -D UpgradeCode=E578982B-2C62-43EF-B1EE-24962FD20A77
        -D MenuGuid=39FD4324-2366-4037-B992-D07F850D1325 -D Interface32Guid=9DBCA481-0607-4F21-901A-F91FB4B090EC)
else()
    set(installer_win64 no)
    set(installer_defines -D UpgradeCode=3686D208-DC30-45BD-B2C7-6C547DD5479D
        -D MenuGuid=CFFFB553-A38A-4645-84B5-39C6BD45AF0D)
endif()

# The component's registration from its identity (packaging.cmake): the
# type library's locale is a key of its own, in hex as regsvr32 writes it.
math(EXPR typelib_locale "${QUALDEN_TYPELIB_LCID}" OUTPUT_FORMAT HEXADECIMAL)
string(REGEX REPLACE "^0x" "" typelib_locale ${typelib_locale})
list(APPEND installer_defines -D Clsid={${QUALDEN_IDL_coclass_UUID}} -D LibId={${QUALDEN_IDL_library_UUID}}
    -D Iid={${QUALDEN_IDL_interface_UUID}} -D ProgId=${QUALDEN_PROG_ID} -D ThreadingModel=${QUALDEN_THREADING_MODEL}
    -D TypeLibVersion=${QUALDEN_TYPELIB_MAJOR}.${QUALDEN_TYPELIB_MINOR} -D TypeLibLocale=${typelib_locale})

# The product's version from the project's, and the first version past every
# build of it, which wixl's upgrade rows need as an excluded bound.
list(APPEND installer_defines -D Version=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    -D NextVersion=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.1)

# Signed, when signing is set up: the staged binaries before wixl takes them,
# then the MSI.
set(sign_staged_binaries "")
set(sign_installer "")
if(QUALDEN_SIGN)
    list(TRANSFORM QUALDEN_SHIPPED_BINARIES PREPEND ${QUALDEN_INSTALLER_STAGE}/ OUTPUT_VARIABLE staged_binaries)
    set(sign_staged_binaries COMMAND ${QUALDEN_SIGN_COMMAND} ${staged_binaries})
    set(sign_installer COMMAND ${QUALDEN_SIGN_COMMAND} ${QUALDEN_INSTALLER})
endif()

add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUALDEN_INSTALLER_STAGE}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${QUALDEN_INSTALLER_STAGE}
    ${sign_staged_binaries}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${QUALDEN_INSTALLER_STAGE} -DOUTPUT=${CMAKE_BINARY_DIR}/package/contents.wxs
        -DEXCLUDE=bin/Qualden.dll -P ${PROJECT_SOURCE_DIR}/packaging/installer_contents.cmake
    # Sources must be relative for wixl: it runs in the staging folder.
    COMMAND ${CMAKE_COMMAND} -E chdir ${QUALDEN_INSTALLER_STAGE} ${QUALDEN_WIXL} --arch ${QUALDEN_ARCH} -D Platform=${QUALDEN_ARCH} -D Win64=${installer_win64} ${installer_defines}
        -o ${QUALDEN_INSTALLER} ${PROJECT_SOURCE_DIR}/packaging/qualden.wxs ${CMAKE_BINARY_DIR}/package/contents.wxs
    ${sign_installer}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    BYPRODUCTS ${QUALDEN_INSTALLER}
    COMMENT "Making ${QUALDEN_PACKAGE_NAME}.msi"
    VERBATIM)
add_dependencies(installer Qualden Varnick)
