# GoogleTest: the system package for the native unit tests; for the Windows
# test programs, built here from Debian's sources.
if(NOT WIN32)
    find_package(GTest REQUIRED)
    return()
endif()
include_guard(GLOBAL)

# GoogleTest's threading needs std::mutex and std::condition_variable. The
# win32-thread variant of the cross GCC's C++ library, which the toolchains
# build with and the products keep, has neither; its posix-thread variant has
# both, and is for what links qualden_posix_threads: GoogleTest and the test
# programs. Its headers differ from the other's only in the configuration
# (bits/c++config.h, bits/gthr-default.h), taken first. Its folder comes
# first in GCC's library search, as the posix g++ has it; clang searches the
# toolchain's folder first, but lld takes each member from the first archive
# on the line that defines it, and the libstdc++ named here by its path comes
# before the one the driver adds at the end. It calls winpthread, linked in
# statically like the rest of the runtime. A C++ library with threads of its
# own (libc++) needs none of it.
add_library(qualden_posix_threads INTERFACE)
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
    #include <condition_variable>
    #include <mutex>
    int main() { std::mutex m; std::condition_variable c; std::unique_lock<std::mutex> l(m); c.notify_all(); }
]] QUALDEN_CXX_LIBRARY_HAS_THREADS)
if(NOT QUALDEN_CXX_LIBRARY_HAS_THREADS)
    execute_process(COMMAND ${QUALDEN_MINGW_TRIPLET}-g++-posix -print-file-name=libstdc++.a
        OUTPUT_VARIABLE posix_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    cmake_path(GET posix_libstdcxx PARENT_PATH posix_gcc_dir)
    if(NOT EXISTS ${posix_gcc_dir}/include/c++/${QUALDEN_MINGW_TRIPLET}/bits/gthr-default.h)
        message(FATAL_ERROR "No posix-thread C++ library of ${QUALDEN_MINGW_TRIPLET} (g++-mingw-w64-*-posix)")
    endif()
    target_include_directories(qualden_posix_threads SYSTEM BEFORE INTERFACE
        $<$<COMPILE_LANGUAGE:CXX>:${posix_gcc_dir}/include/c++/${QUALDEN_MINGW_TRIPLET}>)
    target_link_options(qualden_posix_threads INTERFACE -L${posix_gcc_dir})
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
