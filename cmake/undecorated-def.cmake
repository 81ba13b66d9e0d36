# x64 has one calling convention and no decoration: an export list for it is
# the x86 one without the stdcall suffixes (TestAddNum@8 becomes TestAddNum;
# the ordinals, " @1", stay).
function(qualden_undecorated_def source output)
    file(READ ${source} text)
    string(REGEX REPLACE "([A-Za-z0-9_])@[0-9]+" "\\1" text "${text}")
    file(WRITE ${output} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
