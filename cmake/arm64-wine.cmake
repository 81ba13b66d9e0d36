# Wine for ARM64, run from the arm64 root of the build's cache: `wine`,
# `wineboot` and `wineserver` of that root as commands in a folder of the
# build, put first on the PATH of every Wine fixture and test, so that
# wine-env.sh, wine-run.sh and the tests' scripts run them unchanged. Beside
# them the driver an LLVM MinGW toolchain names aarch64-w64-mingw32-clang,
# which the package's text links with: Debian's clang on the build's sysroot. The
# kernel runs the root's programs through qemu by a binfmt entry that the
# fixture arm64_binfmt makes sure of, and every Wine fixture requires.
set(QUALDEN_ARM64_COMMANDS ${CMAKE_BINARY_DIR}/arm64-commands)
set(root_run ${CMAKE_CURRENT_LIST_DIR}/arm64-root-run.sh)
set(bound_folders ${PROJECT_SOURCE_DIR}:${CMAKE_BINARY_DIR})
set(root_tmp ${CMAKE_BINARY_DIR}/arm64-tmp)
foreach(command IN ITEMS "wine /usr/lib/wine/wine64" "wineboot /usr/lib/wine/wine64 wineboot"
                         "wineserver /usr/lib/wine/wineserver64")
    separate_arguments(command)
    list(POP_FRONT command name)
    list(JOIN command " " program)
    file(CONFIGURE OUTPUT ${QUALDEN_ARM64_COMMANDS}/${name} CONTENT
"#!/bin/sh
exec '${root_run}' '${QUALDEN_ARM64_CACHE}' '${root_tmp}' '${bound_folders}' ${program} \"$@\"
" @ONLY)
    file(CHMOD ${QUALDEN_ARM64_COMMANDS}/${name}
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
file(CONFIGURE OUTPUT ${QUALDEN_ARM64_COMMANDS}/${QUALDEN_MINGW_TRIPLET}-clang CONTENT
"#!/bin/sh
exec ${CMAKE_C_COMPILER} --target=${QUALDEN_MINGW_TRIPLET} '--sysroot=${CMAKE_SYSROOT}' -fuse-ld=lld \"$@\"
" @ONLY)
file(CHMOD ${QUALDEN_ARM64_COMMANDS}/${QUALDEN_MINGW_TRIPLET}-clang
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(QUALDEN_WINE_ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${QUALDEN_ARM64_COMMANDS}")

set(binfmt ${CMAKE_CURRENT_LIST_DIR}/arm64-binfmt.sh)
add_test(NAME arm64_binfmt_setup COMMAND ${binfmt} setup ${QUALDEN_ARM64_CACHE} ${CMAKE_BINARY_DIR})
add_test(NAME arm64_binfmt_cleanup COMMAND ${binfmt} cleanup ${QUALDEN_ARM64_CACHE} ${CMAKE_BINARY_DIR})
set_tests_properties(arm64_binfmt_setup PROPERTIES FIXTURES_SETUP arm64_binfmt RUN_SERIAL TRUE)
set_tests_properties(arm64_binfmt_cleanup PROPERTIES FIXTURES_CLEANUP arm64_binfmt RUN_SERIAL TRUE)
# After the cleanup: the machine is left as the suite found it.
add_test(NAME arm64_binfmt_left_as_found COMMAND ${binfmt} check ${QUALDEN_ARM64_CACHE} ${CMAKE_BINARY_DIR})
set_tests_properties(arm64_binfmt_left_as_found PROPERTIES DEPENDS arm64_binfmt_cleanup RUN_SERIAL TRUE)
set(QUALDEN_WINE_BASE_FIXTURE arm64_binfmt)
