# Holds docs/building.md's table of the programs a build of the products
# alone runs to what such a build finds, for each compiler: the products are
# configured alone (BUILD_TESTING=OFF, SOURCE_DATE_EPOCH set) with the clang
# and with the GCC toolchain file, and each table row is compared by file
# name with the list that configure wrote (packaging/product_programs.cmake).
# Then the products are built offline with GCC_PRESET and the programs of the
# table's GCC rows alone (the clang presets' own offline build takes the
# clang list from CMake).
#   cmake -DSOURCE=... -DDOC=... -DGENERATOR=... -DWORK=... -DCLANG_TOOLCHAIN=... -DGCC_TOOLCHAIN=...
#         -DOFFLINE_BUILD=offline_build.sh -DGCC_PRESET=... -DTRIPLET=... -P check_product_programs.cmake

# The documented names of a row whose first cell matches LABEL.
function(documented label out)
    file(STRINGS ${DOC} rows REGEX "^\\| ${label}[^|]* \\| `")
    list(LENGTH rows count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${DOC}: ${count} rows of programs for '${label}', wanted 1")
    endif()
    string(REGEX REPLACE "^\\|[^|]*\\|(.*)\\|$" "\\1" cell "${rows}")
    string(REGEX MATCHALL "`[^`]+`" names "${cell}")
    list(TRANSFORM names REPLACE "`" "")
    list(SORT names)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

set(failures "")
# Names the configure found that the row lacks, and names the row has that it did not find.
function(compare label found)
    documented("${label}" listed)
    list(SORT found)
    set(missing ${found})
    list(REMOVE_ITEM missing ${listed})
    set(extra ${listed})
    list(REMOVE_ITEM extra ${found})
    if(missing OR extra)
        string(APPEND failures "'${label}': the build runs, and the table does not list: ${missing}; "
            "the table lists, and the build does not run: ${extra}\n")
        set(failures "${failures}" PARENT_SCOPE)
    else()
        message(STATUS "'${label}': ${listed}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(epoch_found "")
# Each compiler's row, by the start of its first cell.
set(clang_row "clang 14 and lld")
set(GCC_row "MinGW-w64 GCC 12")
foreach(compiler IN ITEMS clang GCC)
    string(TOUPPER ${compiler} upper)
    set(binary ${WORK}/${compiler})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_COMMAND} -S ${SOURCE} -B ${binary}
            -G ${GENERATOR} --toolchain ${${upper}_TOOLCHAIN} -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "configuring the products alone with ${compiler} failed:\n${output}")
    endif()
    file(STRINGS ${binary}/packaging/product-programs.txt lines)
    set(found "")
    foreach(line IN LISTS lines)
        string(REPLACE " " ";" line "${line}")
        list(GET line 0 kind)
        list(GET line 1 name)
        if(kind STREQUAL "always")
            list(APPEND found ${name})
        else()
            list(APPEND epoch_found ${name})
        endif()
    endforeach()
    compare("${${compiler}_row}" "${found}")
endforeach()
list(REMOVE_DUPLICATES epoch_found)
compare("`SOURCE_DATE_EPOCH`" "${epoch_found}")
if(failures)
    message(FATAL_ERROR "${DOC}'s programs of a products-only build:\n${failures}")
endif()

# A packager who follows the table: the GCC build with just its programs.
documented("${GCC_row}" gcc_programs)
documented("`SOURCE_DATE_EPOCH`" epoch_programs)
list(TRANSFORM gcc_programs REPLACE "<triplet>" "${TRIPLET}")
execute_process(COMMAND ${OFFLINE_BUILD} ${SOURCE} ${GCC_PRESET} ${WORK}/gcc-offline ${gcc_programs} ${epoch_programs}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the products alone, with GCC and only the programs ${DOC} lists for it:\n${output}")
endif()
message(STATUS "${output}")
