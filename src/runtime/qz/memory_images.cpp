#include "runtime/qz/memory_images.h"

#include <algorithm>
#include <vector>

#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

bool precedes(const memres_entry& entry, std::string_view name) { return rt_name_compare(entry.name, name) < 0; }

class ImageTable {
public:
    void add(const memres_entry& entry) {
        rows_.push_back(entry);
        sorted_with_case_.reset();
    }

    // The order depends on an option that can change at any time.
    std::vector<memres_entry>& sorted_rows() {
        if (sorted_with_case_ != rt_case_sensitive_names) {
            std::ranges::stable_sort(rows_, [](const auto& a, const auto& b) { return precedes(a, b.name); });
            sorted_with_case_ = rt_case_sensitive_names;
        }
        return rows_;
    }

private:
    std::vector<memres_entry> rows_;
    std::optional<bool> sorted_with_case_;
};

std::vector<memres_entry>& rows() { return immortal<ImageTable>().sorted_rows(); }

}  // namespace

int memres_add(const char* name, const void* image, size_t size) {
    if (!name || !image) return -1;
    immortal<ImageTable>().add({name, image, size});
    return 0;
}

int memres_add_list(const memres_entry* list) {
    for (; list && list->image; ++list) {
        if (memres_add(list->name, list->image, 0) != 0) return -1;
    }
    return 0;
}

void memres_clear() { rows().clear(); }

int memres_each(int (*visit)(const char* name, void* data), void* data) {
    size_t index = 0;
    while (index < rows().size() && visit(rows()[index].name, data) == 0) ++index;
    return static_cast<int>(index);
}

const memres_entry* memres_find(std::string_view name) {
    const auto found = std::lower_bound(rows().begin(), rows().end(), name, precedes);
    return found != rows().end() && rt_name_compare(found->name, name) == 0 ? &*found : nullptr;
}

std::optional<std::string_view> memres_image_of(std::string_view name) {
    if (memres_menu_images) return memres_menu_images(name);
    const memres_entry* const entry = memres_find(name);
    if (!entry) return std::nullopt;
    return std::string_view(static_cast<const char*>(entry->image), entry->size > 0 ? entry->size : unsized_image_size);
}

Stream qz_mem_open_hooked(std::string_view name) {
    const std::optional<std::string_view> image = memres_image_of(name);
    if (!image) return nullptr;
    Stream stream = qz_mem_open_image(*image);
    stream->full_name = stream->found_name = name;
    return stream;
}

}  // namespace kov
