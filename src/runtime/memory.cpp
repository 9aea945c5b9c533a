#include "runtime/memory.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"

namespace kov {
namespace {

template <typename Buffer>
class Ring {
public:
    Buffer& next() {
        index_ = (index_ + 1) % buffers_.size();
        return buffers_[index_];
    }

private:
    std::array<Buffer, scratch_buffer_count> buffers_{};
    size_t index_ = 0;
};

}  // namespace

std::span<char, scratch_buffer_size> rt_scratch_buffer() {
    static Ring<std::array<char, scratch_buffer_size>> ring;
    return ring.next();
}

char* scratch_text(std::string_view text) {
    const auto buffer = rt_scratch_buffer();
    copy_text(buffer, text);
    return buffer.data();
}

char* lent_text(std::string_view text) { return immortal<Ring<std::string>>().next().assign(text).data(); }

char* allocate_text(std::string_view text) {
    char* const copy = static_cast<char*>(sm_fmalloc(text.size() + 1));
    if (copy) text.copy(copy, text.size());
    return copy;
}

void* mem_alloc_zeroed(size_t size) { return sm_fmalloc(size); }

void* mem_alloc_or_report(size_t size) {
    void* const block = sm_fmalloc(size);
    if (!block && size > 0) report_message(SM_MALLOC);
    return block;
}

void* mem_alloc_or_exit(size_t size) {
    if (void* const block = sm_fmalloc(size > 0 ? size : 1)) return block;
    report(Report::last_resort, sm_msg_get(SM_MALLOC));
    std::exit(exit_code_failure);
}

void mem_free(void* block) { sm_ffree(block); }

void mem_move(void* destination, const void* source, size_t count) {
    if (count > 0) std::memmove(destination, source, count);
}

}  // namespace kov

void* sm_fmalloc(size_t size) try { return size > 0 ? std::calloc(1, size) : nullptr; }
KOV_BOUNDARY({})
void sm_ffree(void* block) try { std::free(block); }
KOV_BOUNDARY_VOID
char* sm_strdup(const char* text) try { return text ? kov::allocate_text(text) : nullptr; }
KOV_BOUNDARY({})
