// Memory for what crosses the C interface. Inside the run-time, containers own their memory.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include <kov/memory.h>

namespace kov {

inline constexpr size_t scratch_buffer_size = 256;
inline constexpr size_t scratch_buffer_count = 10;

// The next of the scratch buffers, which are handed out in turn.
std::span<char, scratch_buffer_size> rt_scratch_buffer();
// A terminated copy of at most 255 characters in the next scratch buffer.
char* scratch_text(std::string_view text);
// As scratch_text, for a text of any length: valid for as many further calls as there are scratch buffers.
char* lent_text(std::string_view text);

// A terminated copy in a block of sm_fmalloc.
char* allocate_text(std::string_view text);

void* mem_alloc_zeroed(size_t size);
// Shows SM_MALLOC when it fails.
void* mem_alloc_or_report(size_t size);
// Logs SM_MALLOC and ends the program when it fails.
void* mem_alloc_or_exit(size_t size);
void mem_free(void* block);
// Moves count bytes; the two ranges may overlap.
void mem_move(void* destination, const void* source, size_t count);

struct BlockDeleter {
    void operator()(void* block) const { sm_ffree(block); }
};
// Owns a block of sm_fmalloc.
template <typename T>
using OwnedBlock = std::unique_ptr<T, BlockDeleter>;

// One T for each Tag, made at first use and never destroyed, so that shut-down can still reach it from atexit.
template <typename T, typename Tag = T>
T& immortal() {
    static T* const instance = new T();
    return *instance;
}

}  // namespace kov
