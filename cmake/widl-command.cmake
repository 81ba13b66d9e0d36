# widl stamps each type library with the time it runs and knows nothing of
# SOURCE_DATE_EPOCH: when that is set, widl runs with its clock stopped at
# that time (faketime's clock would otherwise run on from it, and a widl
# slowed by a busy machine would stamp a later second).
set(QUALDEN_WIDL_COMMAND ${QUALDEN_WIDL})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    find_program(QUALDEN_FAKETIME faketime REQUIRED)
    string(TIMESTAMP widl_time "%Y-%m-%d %H:%M:%S" UTC)
    set(QUALDEN_WIDL_COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${QUALDEN_FAKETIME} -f ${widl_time} ${QUALDEN_WIDL})
endif()
