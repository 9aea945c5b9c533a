#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>
#include <new>

#include "support/allocation/allocation_counts.h"

// Every allocation of the program by new, and every release by delete, goes through here. Those that do not fail are
// the allocator's that the program has without this (the sanitizers' own), which also frees them.
namespace {
using kov::test::allocation::fails_now;
using kov::test::allocation::held;

template <typename Function>
Function next_of(Function& next, const char* name) {
    if (!next) next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return next;
}

void* counted(void* block) {
    if (block) held(static_cast<std::ptrdiff_t>(malloc_usable_size(block)));
    return block;
}

void uncounted(void* block) {
    if (block) held(-static_cast<std::ptrdiff_t>(malloc_usable_size(block)));
}

using Allocator = void* (*)(std::size_t);
using QuietAllocator = void* (*)(std::size_t, const std::nothrow_t&);
using Releaser = void (*)(void*);
using SizedReleaser = void (*)(void*, std::size_t);

void* allocate(std::size_t size, Allocator& next, const char* name) {
    if (fails_now()) throw std::bad_alloc();
    return counted(next_of(next, name)(size));
}

// Counted, never made to fail: the library's callers of these fall back on less memory when they get none.
void* allocate_quietly(std::size_t size, const std::nothrow_t& quiet, QuietAllocator& next, const char* name) {
    return counted(next_of(next, name)(size, quiet));
}

void release(void* block, Releaser& next, const char* name) {
    uncounted(block);
    next_of(next, name)(block);
}

void release_sized(void* block, std::size_t size, SizedReleaser& next, const char* name) {
    uncounted(block);
    next_of(next, name)(block, size);
}
}  // namespace

void* operator new(std::size_t size) {
    static Allocator next = nullptr;
    return allocate(size, next, "_Znwm");
}
void* operator new[](std::size_t size) {
    static Allocator next = nullptr;
    return allocate(size, next, "_Znam");
}
void* operator new(std::size_t size, const std::nothrow_t& quiet) noexcept {
    static QuietAllocator next = nullptr;
    return allocate_quietly(size, quiet, next, "_ZnwmRKSt9nothrow_t");
}
void* operator new[](std::size_t size, const std::nothrow_t& quiet) noexcept {
    static QuietAllocator next = nullptr;
    return allocate_quietly(size, quiet, next, "_ZnamRKSt9nothrow_t");
}
void operator delete(void* block) noexcept {
    static Releaser next = nullptr;
    release(block, next, "_ZdlPv");
}
void operator delete[](void* block) noexcept {
    static Releaser next = nullptr;
    release(block, next, "_ZdaPv");
}
void operator delete(void* block, std::size_t size) noexcept {
    static SizedReleaser next = nullptr;
    release_sized(block, size, next, "_ZdlPvm");
}
void operator delete[](void* block, std::size_t size) noexcept {
    static SizedReleaser next = nullptr;
    release_sized(block, size, next, "_ZdaPvm");
}
