// Files that an application keeps in memory under a name. The table owns neither names nor images.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "runtime/qz/stream.h"

namespace kov {

// The size taken for an image whose size is not given. Its reader stops at the end block.
inline constexpr size_t unsized_image_size = 65520;

struct memres_entry {
    const char* name = nullptr;
    const void* image = nullptr;
    size_t size = 0;  // 0: not given
};

int memres_add(const char* name, const void* image, size_t size);
// The list ends with an entry whose image is null. Sizes are not taken.
int memres_add_list(const memres_entry* list);
void memres_clear();
// Visits the names in order until `visit` answers non-zero. Answers the index at which it stopped.
int memres_each(int (*visit)(const char* name, void* data), void* data);
// Valid until the table changes.
const memres_entry* memres_find(std::string_view name);

// While it is set, it takes the table's place: the character-mode menus supply their generated screens this way.
inline std::optional<std::string_view> (*memres_menu_images)(std::string_view name) = nullptr;

std::optional<std::string_view> memres_image_of(std::string_view name);
// Null when there is no image of that name.
Stream qz_mem_open_hooked(std::string_view name);

template <typename Reader>
int qz_with_memory_image(Reader reader, const void* image) {
    return reader(*qz_mem_open_image({static_cast<const char*>(image), unsized_image_size}));
}

}  // namespace kov
