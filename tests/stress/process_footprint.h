#pragma once
// What a leak would grow: the process's private bytes, the bytes held in its
// heaps, and its open handles.

#include <cstdint>
#include <string>

namespace qualden_test {

struct Footprint {
    std::int64_t privateBytes = 0;
    std::int64_t heapBytes = 0;  // busy blocks of every heap of the process
    std::int64_t handles = 0;
};

Footprint MeasureFootprint();

std::string Describe(const Footprint& footprint);

// Prints the footprint on a line of its own, labelled `when`.
void PrintFootprint(const char* when, const Footprint& footprint);

}  // namespace qualden_test
