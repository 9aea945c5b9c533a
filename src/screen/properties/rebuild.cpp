#include "screen/properties/rebuild.h"

#include <algorithm>

#include "objects/colors.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/objects/buttons.h"
#include "screen/objects/field_order.h"
#include "screen/objects/groups.h"
#include "screen/objects/table_views.h"

namespace kov {
namespace {

// In their old order, so that sorting has little to do; new elements, which have no number yet, come last.
void collect_elements(screen_rec& screen) {
    screen.elements.clear();
    for (const auto& field : screen.fields) {
        for (element_rec& element : field->elements) screen.elements.push_back(&element);
    }
    std::ranges::stable_sort(screen.elements, {}, [](const element_rec* element) {
        return element->field_number != 0 ? element->field_number : INT32_MAX;
    });
}

}  // namespace

void obj_renumber_fields(screen_rec& screen) {
    std::int32_t* const followers[] = {&screen.entered.field_number, &screen.default_button.field_number,
                                       &screen.cancel_button.field_number};
    for (std::int32_t* number : followers) {
        if (*number == 0) continue;
        const auto found = std::ranges::find(screen.elements, *number, &element_rec::field_number);
        *number = found != screen.elements.end() ? static_cast<std::int32_t>(found - screen.elements.begin()) + 1 : 0;
    }
    std::int32_t number = 0;
    for (element_rec* element : screen.elements) element->field_number = ++number;

    for (ButtonOccurrence* button : {&screen.default_button, &screen.cancel_button}) {
        const field_rec* field = screen.field(button->field_number);
        if (!field || field->widget_kind != WidgetKind::push_button) *button = {};
    }
}

void obj_store_field_anchors(screen_rec& screen) {
    // While a screen is being read its buttons are only in its items.
    if (screen.has(ScreenFlag::newly_read) && screen.default_button.field_number == 0 &&
        screen.cancel_button.field_number == 0) {
        return;
    }
    scr_store_button(screen, ItemCode::default_button, screen.default_button);
    scr_store_button(screen, ItemCode::cancel_button, screen.cancel_button);
}

void obj_screen_rebuild(screen_rec& screen) {
    const CurrentScreenScope scope(screen);
    collect_elements(screen);
    scr_sort_fields(screen);
    obj_renumber_fields(screen);
    obj_store_field_anchors(screen);

    screen.style.clear(ScreenStyle::groups_linked);
    scr_link_groups(screen);
    screen.current_group = screen.current_element ? screen.current_element->field->group : nullptr;
    tv_relink_members(screen);
    for (const auto& group : screen.sync_groups) std::ranges::stable_sort(group->members, {}, &field_rec::number);

    obj_apply_screen_colors(screen);
    screen.flags.set({ScreenFlag::fields_changed, ScreenFlag::cursor_moved});
    if (!display_hook) screen.flags.set(ScreenFlag::redraw_all);
}

}  // namespace kov
