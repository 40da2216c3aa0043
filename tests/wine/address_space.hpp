#pragma once

// Test builds only: takes the process's free address space away, so that a thread whose stack
// needs 2 MiB or more cannot be created, for real, by the system.
#include <windows.h>

#include <cstddef>

namespace fendrel::testing {

// Reserves every free region, largest first, down to the allocation granularity, then gives
// back `holes` (16 at most) regions of 1.5 MiB for whatever the process still allocates on its
// heap. No free region is then larger than about 1.5 MiB.
inline void take_address_space(int holes) {
    constexpr std::size_t kBlock = 2 * 1024 * 1024;
    constexpr std::size_t kKept = kBlock / 4;
    void* given_back[16] = {};
    int found = 0;
    for (std::size_t size = std::size_t{1} << 47; size >= 64 * 1024; size /= 2) {
        while (void* region = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
            if (size == kBlock && found < holes && found < 16) {
                given_back[found++] = region;
            }
        }
    }
    for (int i = 0; i < found; ++i) {
        VirtualFree(given_back[i], 0, MEM_RELEASE);
        // The last quarter stays taken, so the hole is smaller than a 2 MiB stack.
        VirtualAlloc(static_cast<char*>(given_back[i]) + (kBlock - kKept), kKept, MEM_RESERVE,
                     PAGE_NOACCESS);
    }
}

}  // namespace fendrel::testing
