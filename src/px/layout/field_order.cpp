#include "px/layout/field_order.h"

#include <tuple>

#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/layout/object_geometry.h"

namespace kov {
namespace {

// Middle of the first row, left edge, column or tab, element.
using OrderKey = std::tuple<int, int, int, int>;

OrderKey key_of(const px_form_rec& form, const element_rec& element) {
    const field_rec& field = *element.field;
    const tab_card_rec* card = tab_get_card_record(field);
    px_field_rec* record = px_field_rec_of_field(&element);

    std::optional<PixelRect> rect;
    int member = 0;
    bool first_row_only = true;
    if (field.grid) {
        rect = px_object_bounds(*field.grid);
        member = grid_member_index(field);
    } else if (card && card->control) {
        rect = px_object_bounds(*card->control->box);
        member = card->control->index_of(*card);
    } else if (record) {
        first_row_only = record->array->first().is_multi_occ();
        rect = px_field_rect(first_row_only ? record->array->first() : *record);
    }
    if (!rect) return {-1, -1, 0, element.index()};
    const int row_height = first_row_only ? std::min(form.cell.height, rect->size.height) : rect->size.height;
    return {rect->origin.y + row_height / 2, rect->origin.x, member, element.index()};
}

}  // namespace

bool px_screen_sort_by_position(screen_rec& screen) {
    const px_form_rec* form = px_form_of_object(&screen);
    if (!form || !form->has(FormFlag::laid_out)) return false;
    std::vector<std::pair<OrderKey, element_rec*>> entries;
    for (element_rec* element : screen.elements) entries.emplace_back(key_of(*form, *element), element);
    std::ranges::stable_sort(entries, {}, [](const auto& entry) { return entry.first; });
    std::ranges::transform(entries, screen.elements.begin(), [](const auto& entry) { return entry.second; });
    return true;
}

}  // namespace kov
