#include "objects/object.h"

#include <algorithm>

namespace kov {
namespace {

// Items that only make sense together, or that exclude each other.
constexpr ItemCode module_items[] = {ItemCode::kpl_source, ItemCode::kpl_procedure_index,
                                     ItemCode::kpl_statement_index};
constexpr ItemCode item_pairs[][2] = {
    {ItemCode::system_date_format, ItemCode::date_format},
    {ItemCode::minimum, ItemCode::maximum},
    {ItemCode::help_screen, ItemCode::automatic_help},
    {ItemCode::selection_screen, ItemCode::automatic_selection},
};

template <std::size_t size>
void remove_group_holding(ItemList& items, ItemCode code, const ItemCode (&group)[size]) {
    if (std::find(group, group + size, code) == group + size) return;
    for (const ItemCode member : group) scr_item_set(items, member, std::nullopt);
}

}  // namespace

const char* scr_item_text(const object_rec& object, ItemCode code) {
    const auto item = scr_item_scan(object.items, code);
    if (!item) return nullptr;
    return item->data.empty() ? "" : item->data.data();
}

void scr_item_replace_group(object_rec& object, ItemCode code, const ItemList& replacement) {
    scr_item_set(object.items, code, std::nullopt);
    remove_group_holding(object.items, code, module_items);
    for (const auto& pair : item_pairs) remove_group_holding(object.items, code, pair);
    for (const item_rec item : replacement) object.items.append(item.code, item.data);
}

}  // namespace kov
