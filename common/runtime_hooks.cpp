// Hooks into the statically linked C++ runtime that keep the binaries small.
//
// The runtime's own versions of these build std::logic_error objects with
// their message strings, which pulls in two complete std::string
// instantiations, and print an escaped exception's demangled type name,
// which pulls in the demangler: together well over half of a file. An
// impossible length is an allocation that cannot be made, and both the
// library's boundary and the program's actions report it as out of memory.
#include <cstdlib>
#include <new>

#if defined(__GLIBCXX__)

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_length_error(const char*) { throw std::bad_alloc(); }
// Only reached by constructing a string from a null pointer, which neither
// binary does.
void __throw_logic_error(const char*) { std::abort(); }

}  // namespace std

namespace __gnu_cxx {

// Every export, COM method and window procedure catches at its edge, so
// terminate means a bug.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

#endif

// libc++ (the ARM64 build) needs no hook here: its __throw_* functions are
// inline in its headers, and the two choices above are made where its
// sysroot is built (scripts/arm64-setup.sh): a terminate handler that does
// not demangle, and a section per function, so that --gc-sections drops what
// its string and locale objects bring along.
