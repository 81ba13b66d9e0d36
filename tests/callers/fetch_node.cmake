# Lays out Node.js for Windows and koffi in DIR from the npm registry: the
# packages declare Windows as their platform, so npm on Linux would refuse to
# install them; they are packed and unpacked instead. The tarballs are kept in
# DIR/packs and fetched only when missing.
#   cmake -DNPM=... -DDIR=... -DNODE=NAME@VERSION -DKOFFI=VERSION -DADDON=NAME -P fetch_node.cmake
set(packs ${DIR}/packs)
file(MAKE_DIRECTORY ${packs})

# npm names a scoped package's tarball "scope-name-version.tgz".
function(fetch package out)
    string(REGEX REPLACE "^@" "" file_name "${package}")
    string(REPLACE "/" "-" file_name "${file_name}")
    string(REPLACE "@" "-" file_name "${file_name}")
    set(tarball ${packs}/${file_name}.tgz)
    if(NOT EXISTS ${tarball})
        message(STATUS "Fetching ${package}")
        execute_process(COMMAND ${NPM} pack ${package} --pack-destination ${packs} --silent
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(${out} ${tarball} PARENT_SCOPE)
endfunction()

function(unpack tarball destination)
    set(scratch ${DIR}/unpacking)
    file(REMOVE_RECURSE ${scratch} ${destination})
    file(MAKE_DIRECTORY ${scratch})
    file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${scratch})
    cmake_path(GET destination PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    file(RENAME ${scratch}/package ${destination})
    file(REMOVE_RECURSE ${scratch})
endfunction()

fetch(${NODE} node_tarball)
fetch(koffi@${KOFFI} koffi_tarball)
fetch(${ADDON}@${KOFFI} addon_tarball)
unpack(${node_tarball} ${DIR}/node)
unpack(${koffi_tarball} ${DIR}/node_modules/koffi)
# koffi finds its native addon as a package beside it.
unpack(${addon_tarball} ${DIR}/node_modules/${ADDON})
