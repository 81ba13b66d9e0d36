# Run by CPack on the staged tree, after signing: the symbols ZIP beside the
# package, laid out as a symbol store (srv*<folder> in a debugger's symbol
# path) for the binaries and PDBs the package ships:
#   Name.dll/<time stamp %08X><SizeOfImage %X>/Name.dll
#   Name.pdb/<GUID, 32 hex digits><age %X>/Name.pdb
# The keys come from each binary's headers and its debug directory's CodeView
# record, which names the PDB a debugger asks the store for.
# From CPackConfig.cmake: CPACK_QUALDEN_SYMBOL_BINARIES (paths in the installed
# tree, each with its PDB beside it), CPACK_QUALDEN_SYMBOLS_FILE_NAME and
# CPACK_QUALDEN_CMAKE_COMMAND.

# The bytes at OFFSET, little-endian, as upper-case hex digits, most
# significant first. OFFSET may be a sum, "BASE + N" for a field at N of a
# header that starts at BASE.
function(read_le file offset size out)
    math(EXPR offset "${offset}")
    file(READ ${file} bytes OFFSET ${offset} LIMIT ${size} HEX)
    string(LENGTH "${bytes}" length)
    math(EXPR wanted "${size} * 2")
    if(NOT length EQUAL wanted)
        message(FATAL_ERROR "${file}: ${size} bytes wanted at offset ${offset}, the file ends before")
    endif()
    set(value "")
    math(EXPR last "${length} - 2")
    foreach(at RANGE 0 ${last} 2)
        string(SUBSTRING "${bytes}" ${at} 2 byte)
        string(PREPEND value ${byte})
    endforeach()
    string(TOUPPER ${value} value)
    set(${out} ${value} PARENT_SCOPE)
endfunction()

function(read_number file offset size out)
    read_le(${file} "${offset}" ${size} hex)
    math(EXPR value "0x${hex}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# %X: no leading zeros, one digit at least.
function(without_leading_zeros hex out)
    string(REGEX REPLACE "^0+(.)" "\\1" hex ${hex})
    set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Sets BINARY_KEY and PDB_KEY for the PE file BINARY.
function(symbol_store_keys binary)
    read_number(${binary} 60 4 pe)
    read_le(${binary} ${pe} 4 signature)
    if(NOT signature STREQUAL "00004550")
        message(FATAL_ERROR "${binary} is not a PE file")
    endif()
    math(EXPR coff "${pe} + 4")
    read_number(${binary} "${coff} + 2" 2 section_count)
    read_le(${binary} "${coff} + 4" 4 time_stamp)
    read_number(${binary} "${coff} + 16" 2 optional_size)
    math(EXPR optional "${coff} + 20")
    read_le(${binary} ${optional} 2 magic)
    read_le(${binary} "${optional} + 56" 4 image_size)
    without_leading_zeros(${image_size} image_size)
    set(BINARY_KEY ${time_stamp}${image_size} PARENT_SCOPE)

    # The debug directory is the seventh data directory, after the 96 bytes
    # of PE32's fields or the 112 of PE32+'s.
    if(magic STREQUAL "010B")
        math(EXPR at "${optional} + 96 + 6 * 8")
    elseif(magic STREQUAL "020B")
        math(EXPR at "${optional} + 112 + 6 * 8")
    else()
        message(FATAL_ERROR "${binary}: unknown optional header ${magic}")
    endif()
    read_number(${binary} ${at} 4 debug_rva)
    math(EXPR at "${at} + 4")
    read_number(${binary} ${at} 4 debug_size)

    # The file offset of the debug directory, through the section holding it.
    set(debug_offset "")
    math(EXPR last "${section_count} - 1")
    foreach(index RANGE ${last})
        math(EXPR section "${optional} + ${optional_size} + ${index} * 40")
        read_number(${binary} "${section} + 8" 4 virtual_size)
        read_number(${binary} "${section} + 12" 4 virtual_address)
        read_number(${binary} "${section} + 20" 4 raw_offset)
        math(EXPR end "${virtual_address} + ${virtual_size}")
        if(debug_rva GREATER_EQUAL virtual_address AND debug_rva LESS end)
            math(EXPR debug_offset "${debug_rva} - ${virtual_address} + ${raw_offset}")
            break()
        endif()
    endforeach()
    if(debug_offset STREQUAL "" OR debug_size EQUAL 0)
        message(FATAL_ERROR "${binary} has no debug directory")
    endif()

    # The CodeView entry (type 2): "RSDS", the PDB's GUID and its age.
    math(EXPR last "${debug_size} / 28 - 1")
    foreach(index RANGE ${last})
        math(EXPR entry "${debug_offset} + ${index} * 28")
        read_number(${binary} "${entry} + 12" 4 type)
        if(NOT type EQUAL 2)
            continue()
        endif()
        read_number(${binary} "${entry} + 24" 4 record)
        read_le(${binary} ${record} 4 signature)
        if(NOT signature STREQUAL "53445352")
            message(FATAL_ERROR "${binary}: its CodeView record is not RSDS")
        endif()
        # Data1, Data2 and Data3 little-endian, Data4 as stored.
        set(guid "")
        foreach(field IN ITEMS 4:4 8:2 10:2)
            string(REPLACE ":" ";" field ${field})
            list(GET field 0 field_offset)
            list(GET field 1 field_size)
            read_le(${binary} "${record} + ${field_offset}" ${field_size} part)
            string(APPEND guid ${part})
        endforeach()
        math(EXPR at "${record} + 12")
        file(READ ${binary} data4 OFFSET ${at} LIMIT 8 HEX)
        string(TOUPPER ${data4} data4)
        read_le(${binary} "${record} + 20" 4 age)
        without_leading_zeros(${age} age)
        set(PDB_KEY ${guid}${data4}${age} PARENT_SCOPE)
        return()
    endforeach()
    message(FATAL_ERROR "${binary} names no PDB in its debug directory")
endfunction()

set(store ${CPACK_TOPLEVEL_DIRECTORY}/symbol-store)
file(REMOVE_RECURSE ${store})
set(members "")
foreach(binary IN LISTS CPACK_QUALDEN_SYMBOL_BINARIES)
    set(path ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${binary})
    get_filename_component(name ${path} NAME)
    get_filename_component(stem ${path} NAME_WE)
    get_filename_component(folder ${path} DIRECTORY)
    symbol_store_keys(${path})
    set(binary_member ${name}/${BINARY_KEY}/${name})
    set(pdb_member ${stem}.pdb/${PDB_KEY}/${stem}.pdb)
    file(MAKE_DIRECTORY ${store}/${name}/${BINARY_KEY} ${store}/${stem}.pdb/${PDB_KEY})
    file(COPY_FILE ${path} ${store}/${binary_member})
    file(COPY_FILE ${folder}/${stem}.pdb ${store}/${pdb_member})
    list(APPEND members ${binary_member} ${pdb_member})
endforeach()
list(SORT members)
set(output ${CPACK_PACKAGE_DIRECTORY}/${CPACK_QUALDEN_SYMBOLS_FILE_NAME})
execute_process(COMMAND ${CPACK_QUALDEN_CMAKE_COMMAND} -E tar cf ${output} --format=zip ${members}
    WORKING_DIRECTORY ${store} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Symbols: ${output}")
