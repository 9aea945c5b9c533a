// Filling the lists of choices.
#include <algorithm>

#include <kov/characters.h>
#include <kov/menus.h>

#include "fields/reference.h"
#include "menus/choices/option_menu.h"
#include "menus/choices/widget_place.h"
#include "objects/ids.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/open_options.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_open.h"

namespace kov {
namespace {

using Choices = std::vector<std::string>;

ObjectId widget_being_filled = 0;
bool drop_trailing_empty = false;

// The names of the source screens that are being opened, the innermost last.
std::vector<std::string>& opening_sources() { return immortal<std::vector<std::string>, struct OpeningSources>(); }

struct SourceSpecification {
    ChoiceSource source = ChoiceSource::own_occurrences;
    int visible_rows = 0;
    std::string screen_name = {};
};

SourceSpecification specification_of(const field_rec& field) {
    const std::optional<item_rec> item = scr_item_scan(field.items, ItemCode::choice_source);
    if (!item) return {};
    return {static_cast<ChoiceSource>(item->byte(0)), item->byte(1), std::string(item->text(2))};
}

bool offers_choices(const field_rec& field) {
    return field.widget_kind == WidgetKind::option_menu || field.widget_kind == WidgetKind::combo_box;
}

std::string as_shown(std::string_view text) {
    return display_hook ? translate_text(XLATE_OUTPUT, text) : std::string(text);
}

void add_occurrences(Choices& choices, const field_rec& field, int at_least) {
    std::optional<reference_rec> reference = ref_from_field(field, 1);
    if (!reference) return;
    const int count = std::max(ref_num_occurrences(*reference), at_least);
    for (int occurrence = 1; occurrence <= count && ref_seek_occurrence(*reference, occurrence); ++occurrence) {
        choices.push_back(ref_get_text(*reference));
    }
}

bool open_source_screen(const std::string& name) {
    opening_sources().push_back(name);
    const ScopeExit opened([] { opening_sources().pop_back(); });
    const ScopedValue quiet(
        rt_quiet_mode, rt_quiet_mode || rt_busy_flags.has({BusyFlag::no_screen_functions, BusyFlag::no_presentation}));
    const ScopedValue plain_window(win_open_options, {});
    const ScreenHandle asking = stack_top ? stack_top->handle : no_screen_handle;
    return win_open_by_name(name, {0, 0}) == 0 && stack_top && stack_top->handle > asking;
}

std::optional<Choices> choices_of_screen(const std::string& name) {
    const auto is_this_one = [&](const std::string& other) { return rt_name_compare(other, name) == 0; };
    if (std::ranges::any_of(opening_sources(), is_this_one)) return Choices();  // it would open itself without end
    if (!open_source_screen(name)) return std::nullopt;

    Choices choices;
    for (const element_rec* const element : stack_top->elements) {
        if (element->is_first()) add_occurrences(choices, *element->field, element->field->element_count());
    }
    while (drop_trailing_empty && !choices.empty() && choices.back().empty()) choices.pop_back();
    win_close_one();
    return choices;
}

Choices own_choices(const field_rec& field, ChoiceSource source) {
    Choices choices;
    if (source == ChoiceSource::own_occurrences) {
        add_occurrences(choices, field, 0);
    } else {
        for (const std::string_view text : field.items.texts(ItemCode::choice)) choices.emplace_back(text);
    }
    return choices;
}

}  // namespace

option_menu_list* menu_opt_build_list(field_rec& field, bool eager) {
    if (!offers_choices(field)) return nullptr;
    // The field's own occurrences may have been changed since they were listed.
    option_menu_list* const kept = attr_find<option_menu_list>(field);
    if (kept && !kept->needs_rebuild && kept->source != ChoiceSource::own_occurrences) return kept;
    const SourceSpecification specification = specification_of(field);
    if (eager && specification.source != ChoiceSource::screen_once) return nullptr;

    std::optional<Choices> choices;
    if (specification.source == ChoiceSource::own_items || specification.source == ChoiceSource::own_occurrences) {
        choices = own_choices(field, specification.source);
    } else {
        const WidgetPlace place(field.first());
        if (!place.element()) return nullptr;
        const ScopedValue asking(widget_being_filled, obj_id_of(field));
        choices = choices_of_screen(specification.screen_name);
        if (!place.element()) return nullptr;
    }

    option_menu_list& list = attr_get_or_add<option_menu_list>(field);
    list.source = specification.source;
    list.visible_rows = specification.visible_rows;
    list.needs_rebuild = !choices;
    list.choices = std::move(choices).value_or(Choices());
    for (std::string& choice : list.choices) choice = as_shown(choice);
    if (list.choices.empty()) list.choices.emplace_back();
    return list.needs_rebuild ? nullptr : &list;
}

void menu_opt_build_screen_lists(screen_rec& screen) {
    const ScreenHandle handle = screen.handle;
    for (int number = 1; find_screen(handle) && number <= screen.field_count(); ++number) {
        if (screen.element(number)->is_first()) menu_opt_build_list(*screen.field(number), true);
    }
}

void menu_opt_free_list(field_rec& field, bool free) {
    option_menu_list* const list = attr_find<option_menu_list>(field);
    if (!list || !opening_sources().empty()) return;
    if (free) {
        attr_remove<option_menu_list>(field);
    } else if (list->source != ChoiceSource::screen_once) {
        list->needs_rebuild = true;
    }
}

void menu_opt_free_screen_lists(screen_rec& screen) {
    for (const auto& field : screen.fields) menu_opt_free_list(*field, true);
}

int menu_opt_current_index(element_rec& element) {
    const option_menu_list* const list = attr_find<option_menu_list>(*element.field);
    if (!list) return 0;
    const std::string text = ref_get_text(ref_from_element(element));
    const std::string shown = as_shown(text);
    const auto found = std::ranges::find_if(list->choices, [&](std::string_view choice) {
        choice = trim_trailing(choice.substr(0, static_cast<size_t>(element.field->data_length())));
        return choice == text || choice == shown;
    });
    return found == list->choices.end() ? 0 : static_cast<int>(found - list->choices.begin()) + 1;
}

bool menu_opt_is_static(const field_rec& field) {
    return offers_choices(field) && !field.items.has(ItemCode::choice_source);
}

int menu_opt_mode(int value) {
    if (value != -1) drop_trailing_empty = value != 0;
    return drop_trailing_empty;
}

}  // namespace kov

int sm_optmnu_id() try { return kov::widget_being_filled; }
KOV_BOUNDARY(-1)
