#include "objects/names.h"

#include <unordered_map>

#include "objects/report_hook.h"
#include "objects/screen.h"

namespace kov {

struct NameIndex {
    struct Hash : std::hash<std::string_view> {
        using is_transparent = void;
    };
    struct Holders {
        field_rec* field = nullptr;
        group_rec* group = nullptr;
        object_rec* first = nullptr;
    };

    // What the screen was like when the index was made.
    std::uint64_t name_generation = 0;
    std::size_t object_count = 0;

    std::unordered_map<std::string, Holders, Hash, std::equal_to<>> names;
};

namespace {

std::size_t object_count(const screen_rec& screen) {
    return screen.fields.size() + screen.groups.size() + screen.labels.size() + screen.boxes.size() +
           screen.sync_groups.size() + screen.table_views.size();
}

template <typename Objects>
void add_names(NameIndex& index, const Objects& objects) {
    for (const auto& owned : objects) {
        object_rec* object = owned.get();
        if (!object || object->object_name().empty()) continue;
        NameIndex::Holders& holders = index.names[std::string(object->object_name())];
        if (!holders.first) holders.first = object;
        if (!holders.field) holders.field = object_cast<field_rec>(object);
        if (!holders.group) holders.group = object_cast<group_rec>(object);
    }
}

const NameIndex& current_index(const screen_rec& screen) {
    std::shared_ptr<NameIndex>& index = screen.name_index;
    if (index && index->name_generation == ItemList::name_generation() && index->object_count == object_count(screen)) {
        return *index;
    }
    index = std::make_shared<NameIndex>();
    index->name_generation = ItemList::name_generation();
    index->object_count = object_count(screen);
    add_names(*index, screen.fields);
    add_names(*index, screen.groups);
    add_names(*index, screen.boxes);
    add_names(*index, screen.labels);
    add_names(*index, screen.sync_groups);
    add_names(*index, screen.table_views);
    return *index;
}

NameIndex::Holders holders_of(const screen_rec& screen, std::string_view name) {
    const NameIndex& index = current_index(screen);
    const auto found = index.names.find(name);
    return found != index.names.end() ? found->second : NameIndex::Holders{};
}

}  // namespace

std::size_t obj_count_named_kinds(const screen_rec& screen) { return object_count(screen); }

object_rec* obj_find_by_name(const screen_rec& screen, std::string_view name) {
    if (object_rec* object = holders_of(screen, name).first) return object;
    NodeSearch search{name, &screen};
    call_report_hook(ReportEvent::find_node, 0, &search);
    return search.result;
}

field_rec* fld_find_record_by_name(const screen_rec& screen, std::string_view name) {
    return holders_of(screen, name).field;
}
group_rec* obj_find_group(const screen_rec& screen, std::string_view name) { return holders_of(screen, name).group; }

std::string obj_unique_name(const screen_rec& screen, std::string_view base) {
    for (int number = 1;; ++number) {
        std::string name = std::string(base) + std::to_string(number);
        if (!obj_name_in_use(screen, name)) return name;
    }
}

}  // namespace kov
