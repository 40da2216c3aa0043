#pragma once

// Counts the heap allocations of this program: the benchmarks replace the global operator new
// to report how many allocations one operation makes.
#include <cstdint>

namespace fendrel::benchmarks {

// Allocations made by every thread since the program started.
std::uint64_t allocation_count();

}  // namespace fendrel::benchmarks
