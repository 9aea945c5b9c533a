#include "rw/output/output_item.h"

#include <new>
#include <utility>

namespace kov {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define KOV_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOV_ADDRESS_CHECKED 1
#endif
#endif

#ifdef KOV_ADDRESS_CHECKED
// Under the address checker every item has a block of its own, so that a use after its end is seen.
constexpr size_t kept_most = 0;
#else
// Enough for the items of many lines; a burst beyond goes back to the heap.
constexpr size_t kept_most = 1024;
#endif

struct FreeBlock {
    FreeBlock* next;
};

struct KeptBlocks {
    FreeBlock* first = nullptr;
    size_t count = 0;
    bool closed = false;  // the thread is ending: items dropped from now on go straight back

    ~KeptBlocks() {
        while (first) ::operator delete(std::exchange(first, first->next));
        closed = true;
    }
};

thread_local KeptBlocks kept;

}  // namespace

void* rw_output_item::operator new(size_t size) {
    if (size == sizeof(rw_output_item) && kept.first) {
        --kept.count;
        return std::exchange(kept.first, kept.first->next);
    }
    return ::operator new(size);
}

void rw_output_item::operator delete(void* block, size_t size) noexcept {
    if (!block) return;
    if (size == sizeof(rw_output_item) && kept.count < kept_most && !kept.closed) {
        kept.first = new (block) FreeBlock{kept.first};
        ++kept.count;
        return;
    }
    ::operator delete(block);
}

}  // namespace kov
