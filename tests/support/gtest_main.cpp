// The main of the Windows test programs that need no main of their own.
#include "gtest_support.h"

int main(int argc, char** argv) { return qualden_test::RunTests(argc, argv); }
