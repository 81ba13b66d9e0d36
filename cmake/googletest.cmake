# GoogleTest: the system package for the native unit tests; for the Windows
# test programs, built here from Debian's sources.
if(NOT WIN32)
    find_package(GTest REQUIRED)
    return()
endif()
include_guard(GLOBAL)

# GoogleTest's threading needs std::mutex and std::condition_variable, which
# only the posix-thread variant of the cross GCC's C++ library has. The
# toolchains build with the win32-thread one, and the products keep it: the
# posix one is for what links qualden_posix_threads, GoogleTest and the test
# programs. Its headers differ from the other's only in the configuration
# (bits/c++config.h, bits/gthr-default.h), taken first; its libstdc++ is
# named by its path, ahead of the one the compiler driver adds at the end,
# so that the linker takes every member from it; and it calls winpthread,
# linked in statically like the rest of the runtime.
if(QUALDEN_ARCH STREQUAL "arm64")
    # libc++ of the ARM64 sysroot has its threads on Win32's own: nothing to add.
    add_library(qualden_posix_threads INTERFACE)
else()
    execute_process(COMMAND ${QUALDEN_MINGW_TRIPLET}-g++-posix -print-file-name=libstdc++.a
        OUTPUT_VARIABLE posix_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    cmake_path(GET posix_libstdcxx PARENT_PATH posix_gcc_dir)
    if(NOT EXISTS ${posix_gcc_dir}/include/c++/${QUALDEN_MINGW_TRIPLET}/bits/gthr-default.h)
        message(FATAL_ERROR "No posix-thread C++ library of ${QUALDEN_MINGW_TRIPLET} (g++-mingw-w64-*-posix)")
    endif()
    add_library(qualden_posix_threads INTERFACE)
    target_include_directories(qualden_posix_threads SYSTEM BEFORE INTERFACE
        $<$<COMPILE_LANGUAGE:CXX>:${posix_gcc_dir}/include/c++/${QUALDEN_MINGW_TRIPLET}>)
    target_link_libraries(qualden_posix_threads INTERFACE ${posix_libstdcxx} pthread)
endif()

set(googletest_dir /usr/src/googletest/googletest)
if(NOT EXISTS ${googletest_dir}/src/gtest-all.cc)
    message(FATAL_ERROR "No GoogleTest sources in ${googletest_dir} (Debian's googletest)")
endif()
add_library(qualden_gtest STATIC ${googletest_dir}/src/gtest-all.cc)
target_include_directories(qualden_gtest PRIVATE ${googletest_dir})
target_include_directories(qualden_gtest SYSTEM PUBLIC ${googletest_dir}/include)
target_link_libraries(qualden_gtest PUBLIC qualden_posix_threads)
