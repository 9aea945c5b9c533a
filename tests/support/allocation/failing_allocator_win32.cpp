#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "support/allocation/allocation_counts.h"

// Every allocation of the program by new, and every release by delete, goes through here, to the C run-time's heap.
namespace {
using kov::test::allocation::fails_now;
using kov::test::allocation::held;

void* counted(void* block) {
    if (block) held(static_cast<std::ptrdiff_t>(_msize(block)));
    return block;
}

void* allocate_quietly(std::size_t size) noexcept { return counted(std::malloc(std::max<std::size_t>(size, 1))); }

void* allocate(std::size_t size) {
    void* const block = fails_now() ? nullptr : allocate_quietly(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void release(void* block) noexcept {
    if (!block) return;
    held(-static_cast<std::ptrdiff_t>(_msize(block)));
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Never made to fail: the library's callers of these fall back on less memory when they get none.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_quietly(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_quietly(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
