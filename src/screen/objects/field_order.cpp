#include "screen/objects/field_order.h"

#include <algorithm>
#include <tuple>

#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/application.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"

namespace kov {
namespace {

using Place = std::vector<element_rec*>::iterator;

bool lies_before(const element_rec* one, const element_rec* other) {
    return std::tie(one->line, one->column) < std::tie(other->line, other->column);
}

// The grid or tab control that orders the element among those at its position, and its rank there.
std::pair<const void*, int> rank_of(const element_rec& element) {
    const field_rec& field = *element.field;
    if (field.grid) return {field.grid, grid_member_index(field)};
    const tab_card_rec* const card = tab_get_card_record(field);
    if (card && card->control) return {card->control, card->control->index_of(*card)};
    return {nullptr, 0};
}

// The members of each grid and the cards of each control share out, in their order, the places that they hold.
void order_at_one_position(Place begin, Place end) {
    struct Ranked {
        std::pair<const void*, int> rank;
        element_rec* element;
    };
    std::vector<Ranked> ranked;
    std::vector<std::pair<const void*, Place>> places;
    for (Place place = begin; place != end; ++place) {
        const auto rank = rank_of(**place);
        if (!rank.first) continue;
        ranked.push_back({rank, *place});
        places.emplace_back(rank.first, place);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    std::sort(places.begin(), places.end());
    for (std::size_t index = 0; index < ranked.size(); ++index) *places[index].second = ranked[index].element;
}

}  // namespace

void scr_sort_fields(screen_rec& screen) {
    if (app_flag(AppFlag::gui_field_numbering) && send_notice(PX_EV_FIELDS_SORTED, 0, &screen) != 0) return;

    std::vector<element_rec*>& table = screen.elements;
    if (!std::is_sorted(table.begin(), table.end(), lies_before))
        std::stable_sort(table.begin(), table.end(), lies_before);
    for (Place begin = table.begin(); begin != table.end();) {
        const Place end =
            std::find_if(begin + 1, table.end(), [&](element_rec* next) { return lies_before(*begin, next); });
        if (end - begin > 1) order_at_one_position(begin, end);
        begin = end;
    }
}

}  // namespace kov
