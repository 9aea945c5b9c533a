#include <dlfcn.h>

#include <cstddef>
#include <new>
#include <utility>

#include "support/allocation/failing_allocator.h"

// Every allocation of the program by new goes through here. Those that do not fail are the allocator's that the
// program has without this (the sanitizers' own), which also frees them.
namespace {
thread_local long allocations_to_failure = 0;  // 0: none fails
thread_local long then_to_failure = 0;         // after that one
thread_local int allocations_failed = 0;

using Allocator = void* (*)(std::size_t);

void* allocate(std::size_t size, Allocator& next, const char* name) {
    if (allocations_to_failure > 0 && --allocations_to_failure == 0) {
        allocations_to_failure = std::exchange(then_to_failure, 0);
        ++allocations_failed;
        throw std::bad_alloc();
    }
    if (!next) next = reinterpret_cast<Allocator>(dlsym(RTLD_NEXT, name));
    return next(size);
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

namespace kov::test {

void fail_allocation(long nth, long then) {
    allocations_to_failure = nth;
    then_to_failure = then;
    allocations_failed = 0;
}

int stop_failing_allocations() {
    allocations_to_failure = 0;
    then_to_failure = 0;
    return std::exchange(allocations_failed, 0);
}

}  // namespace kov::test
