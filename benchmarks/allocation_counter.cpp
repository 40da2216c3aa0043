/*
 * Routes the operator new forms defined here through malloc or aligned_alloc and raises one shared
 * count on the way. The matching operator delete forms only free and leave the count alone, so it
 * tracks allocations made, not blocks still live. A caller therefore reads the count before and
 * after an operation and takes the difference.
 */
#include "allocation_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed: the count is read between operations, on the thread that made them.
std::atomic<std::uint64_t> allocations{0};

void* allocate(std::size_t size) {
    // Counted before malloc runs, so a request that ends in bad_alloc is in the total too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be read here as out of memory.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    // With alignment 16, a size of 20 rounds to 35 / 16 * 16 = 32; a size of 0 rounds to 0 and
    // takes one full alignment instead.
    if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

std::uint64_t fendrel::benchmarks::allocation_count() {
    return allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
// free accepts blocks from both malloc and aligned_alloc, so the aligned forms below need no
// separate path.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
