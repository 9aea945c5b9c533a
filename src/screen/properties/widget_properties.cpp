// The properties of particular kinds of field: push buttons, list boxes, option menus, scales and tab cards.
#include <algorithm>

#include "menus/choices/option_menu.h"
#include "menus/tabs/tab.h"
#include "runtime/bytes.h"
#include "screen/objects/buttons.h"
#include "screen/objects/scale.h"
#include "screen/properties/rebuild.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

template <WidgetKind... kinds>
int only_for(Request& request) {
    return ((field_of(request).widget_kind == kinds) || ...) ? 0 : PR_E_NO_HANDLER;
}

// ---- Push buttons

bool is_addressed(const Request& request, ButtonOccurrence button) {
    return button.field_number == field_of(request).number() &&
           std::max(button.occurrence, 1) == occurrence_of(request);
}

int get_default_cancel(Request& request) {
    const screen_rec& screen = screen_of(request);
    return answer(request, (is_addressed(request, screen.default_button) ? PV_DEFAULT_BUTTON : 0) |
                               (is_addressed(request, screen.cancel_button) ? PV_CANCEL_BUTTON : 0));
}

int set_default_cancel(Request& request) {
    if (!value_between(request, PV_NONE, PV_DEFAULT_BUTTON | PV_CANCEL_BUTTON)) return PR_E_VALUE;
    screen_rec& screen = screen_of(request);
    const int number = field_of(request).number();
    if (request.value.integer & PV_DEFAULT_BUTTON) {
        scr_set_default_button(screen, number, occurrence_of(request));
    } else if (is_addressed(request, screen.default_button)) {
        scr_clear_default_button(screen);
    }
    if (request.value.integer & PV_CANCEL_BUTTON) {
        scr_set_cancel_button(screen, number, occurrence_of(request));
    } else if (is_addressed(request, screen.cancel_button)) {
        scr_clear_cancel_button(screen);
    }
    return 0;
}

constexpr PropRow button_rows[] = {
    {PR_DEFAULT_CANCEL, integer, get_default_cancel, set_default_cancel, 0, PropFlag::per_item},
};

// ---- List boxes

int set_list_box_type(Request& request) {
    if (!value_between(request, PV_DEFAULT, INT8_MAX)) return PR_E_VALUE;
    field_rec& field = field_of(request);
    field.list_box_type.reset();
    if (request.value.integer != PV_DEFAULT) field.list_box_type = static_cast<std::uint8_t>(request.value.integer);
    obj_show_anew(field);
    return 0;
}

int get_list_box_type(Request& request) {
    const auto& type = field_of(request).list_box_type;
    return answer(request, type ? int{*type} : PV_DEFAULT);
}

constexpr PropRow list_box_rows[] = {{PR_LISTBOX_TYPE, integer, get_list_box_type, set_list_box_type}};

// ---- Option menus and combo boxes

// By value of drop_down_source.
constexpr ChoiceSource choice_sources[] = {ChoiceSource::own_items, ChoiceSource::screen, ChoiceSource::screen_once,
                                           ChoiceSource::own_occurrences};

struct DropDown {
    ChoiceSource source = ChoiceSource::own_occurrences;  // which has no item
    int rows = 0;
    std::string screen;
};

DropDown drop_down_of(const Request& request) {
    const auto item = scr_item_scan(request.object->items, ItemCode::choice_source);
    if (!item) return {};
    const auto source = static_cast<ChoiceSource>(item->byte(0));
    return {source < ChoiceSource::own_occurrences ? source : ChoiceSource::screen, item->byte(1),
            std::string(item->text(2))};
}

int change_drop_down(const Request& request, const DropDown& drop_down) {
    field_rec& field = field_of(request);
    std::string data;
    append_u8(data, static_cast<std::uint8_t>(drop_down.source));
    append_u8(data, drop_down.rows);
    if (!scr_item_set_text(field.items, ItemCode::choice_source, data + drop_down.screen)) return PR_E_VALUE;
    if (drop_down.source == ChoiceSource::own_occurrences)
        scr_item_set(field.items, ItemCode::choice_source, std::nullopt);
    if (drop_down.source != ChoiceSource::own_items) scr_item_set(field.items, ItemCode::choice, std::nullopt);
    menu_opt_free_list(field, true);
    obj_show_anew(field);
    return 0;
}

int get_source(Request& request) {
    return answer(request, std::ranges::find(choice_sources, drop_down_of(request).source) - choice_sources);
}

int set_source(Request& request) {
    if (!value_between(request, PV_CONSTANT_DATA, PV_OWN_OCCURRENCES)) return PR_E_VALUE;
    DropDown drop_down = drop_down_of(request);
    drop_down.source = choice_sources[request.value.integer];
    return change_drop_down(request, drop_down);
}

int set_choice(Request& request) {
    if (const int result = prop_item_set(request)) return result;
    return change_drop_down(request, {ChoiceSource::own_items, drop_down_of(request).rows, {}});
}

int set_source_screen(Request& request) {
    DropDown drop_down = drop_down_of(request);
    if (drop_down.source != ChoiceSource::screen_once) drop_down.source = ChoiceSource::screen;
    drop_down.screen = request.value.text;
    return change_drop_down(request, drop_down);
}

int set_drop_down_size(Request& request) {
    if (!value_between(request, 0, UINT8_MAX)) return PR_E_VALUE;
    DropDown drop_down = drop_down_of(request);
    if (drop_down.source == ChoiceSource::own_occurrences) drop_down.source = ChoiceSource::own_items;
    drop_down.rows = request.value.integer;
    return change_drop_down(request, drop_down);
}

int check_drop_down(Request& request) {
    if (request.index == 0 && request.property == PR_DROP_DOWN_DATA) request.index = request.item;
    return only_for<WidgetKind::option_menu, WidgetKind::combo_box>(request);
}

constexpr PropRow drop_down_rows[] = {
    {PR_DROP_DOWN_SOURCE, integer, get_source, set_source},
    {PR_DROP_DOWN_DATA, text, prop_item_get, set_choice, with(ItemCode::choice), PropFlag::multi_valued},
    {PR_DROP_DOWN_SCREEN, text, [](Request& r) { return answer(r, drop_down_of(r).screen); }, set_source_screen},
    {PR_DROP_DOWN_SIZE, integer, [](Request& r) { return answer(r, drop_down_of(r).rows); }, set_drop_down_size},
};

// ---- Scales

template <int ScaleItem::*member, int lowest, int highest>
constexpr PropRow scale_row(int property) {
    return {property, integer, [](Request& r) { return answer(r, scr_widget_scale_item(field_of(r)).*member); },
            [](Request& request) -> int {
                if (!value_between(request, lowest, highest)) return PR_E_VALUE;
                field_rec& field = field_of(request);
                ScaleItem item = scr_widget_scale_item(field);
                item.*member = request.value.integer;
                obj_mark_dirty(field);
                scr_widget_set_scale_item(field, item);
                scr_widget_apply_scale(field);
                obj_show_anew(field);
                return 0;
            }};
}

constexpr PropRow scale_rows[] = {
    scale_row<&ScaleItem::precision, 0, max_scale_precision>(PR_DECIMAL_PLACES),
    scale_row<&ScaleItem::height, 1, max_screen_size>(PR_HEIGHT),
};

// ---- Tab cards

tab_card_rec& card_of(const Request& request) { return tab_make_card_record(field_of(request)); }

int get_deck(Request& request) {
    const tab_control_rec* control = card_of(request).control;
    return answer_object(request, control ? control->box : nullptr);
}

int move_card(const Request& request, box_rec* deck, int index) {
    if (!deck || tab_move_widget(*deck, field_of(request), index) < 0) return PR_E_VALUE;
    obj_screen_rebuild(screen_of(request));
    return 0;
}

int get_card_number(Request& request) {
    const tab_card_rec& card = card_of(request);
    return answer(request, card.control ? card.control->index_of(card) + 1 : 0);
}

int set_card_number(Request& request) {
    const tab_control_rec* control = card_of(request).control;
    if (!control) return PR_E_NOT_APPLICABLE;
    return value_between(request, 1, control->count()) ? move_card(request, control->box, request.value.integer - 1)
                                                       : PR_E_VALUE;
}

int set_refresh_tab(Request& request) {
    card_of(request).options.set(CardOption::refresh_tab, request.value.integer != 0);
    return 0;
}

constexpr PropRow card_rows[] = {
    {PR_DECK, integer, get_deck, [](Request& r) { return move_card(r, related_object<box_rec>(r), no_card); }},
    {PR_CARD_NUMBER, integer, get_card_number, set_card_number},
    {PR_REFRESH_TAB, yes_no, [](Request& r) { return answer(r, card_of(r).options.has(CardOption::refresh_tab)); },
     set_refresh_tab},
    item_row(PR_CARD_ENTRY_FUNC, ItemCode::card_entry_function),
    item_row(PR_CARD_EXIT_FUNC, ItemCode::card_exit_function),
    item_row(PR_HIDE_FUNCTION, ItemCode::card_hide_function),
    item_row(PR_EXPOSE_FUNCTION, ItemCode::card_expose_function),
};

int check_button(Request& request) {
    const int result = only_for<WidgetKind::push_button>(request);
    return result != 0 ? result : check_field_item(request);
}

}  // namespace

void register_widget_properties() {
    using enum WidgetKind;
    register_rows({ObjectKind::field}, button_rows, check_button);
    register_rows({ObjectKind::field}, list_box_rows, only_for<list_box>);
    register_rows({ObjectKind::field}, drop_down_rows, check_drop_down);
    register_rows({ObjectKind::field}, scale_rows, only_for<horizontal_scale, vertical_scale>);
    register_rows({ObjectKind::field}, card_rows, only_for<tab_card>);
}

}  // namespace kov::base_properties
