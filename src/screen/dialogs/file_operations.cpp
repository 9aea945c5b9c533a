#include <array>
#include <cstdio>
#include <optional>

#include <kov/file_operations.h>

#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr size_t copy_block_size = 4096;

enum class CopyMode { bytes, text };

std::optional<CopyMode> parse_copy_mode(std::string_view mode) {
    if (mode.starts_with('b')) return CopyMode::bytes;
    if (mode.starts_with('t')) return CopyMode::text;
    return std::nullopt;
}

bool copy_bytes(std::FILE* from, std::FILE* to) {
    std::array<char, copy_block_size> block;
    while (const size_t size = std::fread(block.data(), 1, block.size(), from)) {
        if (std::fwrite(block.data(), 1, size, to) != size) return false;
    }
    return true;
}

// A line may end with LF or CR LF. The destination, being open as text, writes the platform's own line end for '\n'.
bool copy_lines(std::FILE* from, std::FILE* to) {
    for (int character = std::getc(from); character != EOF; character = std::getc(from)) {
        if (character == '\r') {
            const int next = std::getc(from);
            if (next == '\n') {
                character = next;
            } else {
                std::ungetc(next, from);
            }
        }
        if (std::putc(character, to) == EOF) return false;
    }
    return true;
}

bool copy_file(std::string_view source, std::string_view destination, CopyMode mode) {
    if (!file_exists(source) || os::same_file(expand_path(source), expand_path(destination))) return false;
    const File from = rt_fopen(source, OpenMode::read);
    if (!from) return false;
    // A copy that fails midway leaves the file it was to replace as it was.
    FileReplacement to(destination, mode == CopyMode::text ? ReplacementMode::write_text : ReplacementMode::write);
    if (!to.get()) return false;
    const bool copied =
        (mode == CopyMode::text ? copy_lines : copy_bytes)(from.get(), to.get()) && !std::ferror(from.get());
    return copied && to.commit();
}

}  // namespace
}  // namespace kov

using namespace kov;

int sm_file_copy(const char* source, const char* destination, const char* mode) try {
    const std::optional<CopyMode> copy_mode = parse_copy_mode(text_view(mode));
    return copy_mode && copy_file(text_view(source), text_view(destination), *copy_mode) ? 0 : -1;
}
KOV_BOUNDARY(-1)

int sm_file_move(const char* source, const char* destination, const char* mode) try {
    if (os::same_file(expand_path(text_view(source)), expand_path(text_view(destination)))) return -1;
    // Nothing takes the place of a device: what is moved to one is written into it.
    if (!names_a_device(text_view(destination)) && rename_file(text_view(source), text_view(destination))) return 0;
    return sm_file_copy(source, destination, mode) == 0 ? sm_file_remove(source) : -1;
}
KOV_BOUNDARY(-1)

int sm_file_remove(const char* path) try { return remove_file(text_view(path)) ? 0 : -1; }
KOV_BOUNDARY(-1)

int sm_file_exists(const char* path) try {
    return file_exists(text_view(path)) && rt_fopen(text_view(path), OpenMode::read) ? 1 : 0;
}
KOV_BOUNDARY(-1)
