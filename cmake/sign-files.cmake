# Signs each file in place with Authenticode, SHA-256, time-stamped by the
# RFC 3161 service at TIMESTAMP_URL unless that is empty.
#   cmake -DOSSLSIGNCODE=... -DPFX=... -DPASSWORD_FILE=... -DTIMESTAMP_URL=... -P sign-files.cmake -- FILE...
set(files "")
set(past_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    if(past_separator)
        list(APPEND files "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
        set(past_separator TRUE)
    endif()
endforeach()
if(NOT files)
    message(FATAL_ERROR "sign-files.cmake: no file to sign")
endif()

set(timestamp "")
if(TIMESTAMP_URL)
    set(timestamp -ts ${TIMESTAMP_URL})
endif()

foreach(file IN LISTS files)
    # osslsigncode writes a new file; it replaces the original once complete.
    set(signed "${file}.signed")
    file(REMOVE "${signed}")
    execute_process(COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${PFX} -readpass ${PASSWORD_FILE} -h sha256
            -n Qualden ${timestamp} -in ${file} -out ${signed}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(REMOVE "${signed}")
        message(FATAL_ERROR "Signing ${file} failed (${status}):\n${output}")
    endif()
    file(RENAME "${signed}" "${file}")
    message(STATUS "Signed ${file}")
endforeach()
