# GoogleTest from the system package, for the native unit tests.
find_package(GTest REQUIRED)
