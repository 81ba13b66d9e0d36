# Code signing of what ships. With QUALDEN_SIGN_PFX and
# QUALDEN_SIGN_PASSWORD_FILE set, the package and installer targets sign
# Qualden.dll and Varnick.exe (and the installer its MSI) with osslsigncode,
# SHA-256, each signature time-stamped by QUALDEN_SIGN_TIMESTAMP_URL when it is
# set, so that it stays valid once the certificate has expired. Only the
# staged copies that go into a package are signed: bin/ keeps what the
# compiler made, so that two builds can be compared.
set(QUALDEN_SIGN_PFX "" CACHE FILEPATH "PKCS#12 file with the code-signing key and its certificates; empty for unsigned packages")
set(QUALDEN_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of QUALDEN_SIGN_PFX")
set(QUALDEN_SIGN_TIMESTAMP_URL "" CACHE STRING "URL of an RFC 3161 time-stamp service for the signatures; empty for none")

set(QUALDEN_SIGN OFF)
if(QUALDEN_SIGN_PFX OR QUALDEN_SIGN_PASSWORD_FILE)
    foreach(file IN ITEMS "${QUALDEN_SIGN_PFX}" "${QUALDEN_SIGN_PASSWORD_FILE}")
        if(NOT file OR NOT EXISTS "${file}")
            message(FATAL_ERROR "Signing needs both QUALDEN_SIGN_PFX and QUALDEN_SIGN_PASSWORD_FILE, as "
                "existing files; got '${QUALDEN_SIGN_PFX}' and '${QUALDEN_SIGN_PASSWORD_FILE}'")
        endif()
    endforeach()
    find_program(QUALDEN_OSSLSIGNCODE osslsigncode REQUIRED)
    set(QUALDEN_SIGN ON)
    # `${QUALDEN_SIGN_COMMAND} FILE...` signs each file in place.
    set(QUALDEN_SIGN_COMMAND ${CMAKE_COMMAND} -DOSSLSIGNCODE=${QUALDEN_OSSLSIGNCODE} -DPFX=${QUALDEN_SIGN_PFX}
        -DPASSWORD_FILE=${QUALDEN_SIGN_PASSWORD_FILE} -DTIMESTAMP_URL=${QUALDEN_SIGN_TIMESTAMP_URL} -P ${CMAKE_CURRENT_LIST_DIR}/sign-files.cmake --)

    # CPack runs this on the staged tree before it makes the ZIP.
    set(command_text "")
    foreach(argument IN LISTS QUALDEN_SIGN_COMMAND)
        string(APPEND command_text " [==[${argument}]==]")
    endforeach()
    set(QUALDEN_SIGN_PACKAGE_SCRIPT ${CMAKE_BINARY_DIR}/packaging/sign-package.cmake)
    file(CONFIGURE OUTPUT ${QUALDEN_SIGN_PACKAGE_SCRIPT} CONTENT [[
set(staged "")
foreach(binary IN ITEMS @QUALDEN_SHIPPED_BINARIES@)
    list(APPEND staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${binary}")
endforeach()
execute_process(COMMAND @command_text@ ${staged} COMMAND_ERROR_IS_FATAL ANY)
]] @ONLY)
endif()
