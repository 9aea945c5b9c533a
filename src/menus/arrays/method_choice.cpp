// Which scroll method an array gets, and the beginning and the end of its scrolling.
#include <algorithm>

#include "fields/sync_groups.h"
#include "kpl/functions/registry.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scroll_methods.h"
#include "menus/arrays/scrolling.h"
#include "menus/arrays/shown_items.h"
#include "menus/wrap/wrap.h"
#include "objects/screen.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"

namespace kov {
namespace {

scroll_method_function method_of(const installed_function_rec* row) {
    return row ? function_as<int(scroll_method_call_rec*, int)>(row->function) : nullptr;
}

scroll_method_function choose_method(const field_rec& field) {
    const std::string_view name = field.items.text(ItemCode::scroll_method);
    if (!name.empty() && rt_busy_flags.empty()) {
        if (const auto named = method_of(find_installed_row(HookKind::scroll_method, name))) return named;
    }
    const auto by_default = method_of(single_hook(HookKind::default_scroll));
    return by_default ? by_default : sm_mbscroll;
}

// An application's method may come with rows of its own, which blank elements must not overwrite.
void show_served_rows(field_rec& field) {
    for (element_rec& element : field.elements) {
        if (trim(element.data).empty()) scrl_load_element(element);
    }
}

void detach_record(scroll_rec& scroll) {
    field_rec& field = *scroll.field;
    field.scroll = nullptr;
    attr_remove<scroll_rec>(field);
}

}  // namespace

scroll_rec* scrl_make_scrolling(field_rec& field, const ScrollSettings& settings) {
    const bool is_new = field.scroll == nullptr;
    if (is_new) field.scroll = &attr_insert(field, std::make_unique<scroll_rec>(field));

    scroll_rec& scroll = *field.scroll;
    scroll.asked_maximum = std::max(settings.maximum, scroll.item_count);
    scroll.maximum = std::max(scroll.asked_maximum, scroll.rows());
    scroll.page_step = static_cast<std::uint8_t>(std::clamp(settings.page_step, 0, UINT8_MAX));
    scroll.flags = settings.flags.without(ScrollFlag::last_used_valid) | (scroll.flags & ScrollFlag::last_used_valid);
    if (is_new && scrl_method_install(scroll) != 0) detach_record(scroll);
    return field.scroll;
}

int scrl_method_install(scroll_rec& scroll) {
    scroll.store.reset();
    scroll.item_count = 0;
    fld_sync_count_changed(scroll);
    scroll.last_used = 0;
    scroll.flags.clear(ScrollFlag::last_used_valid);
    if (scroll.is_wrapped()) return scrl_wrap_install(scroll);

    const scroll_method_function method = choose_method(*scroll.field);
    scroll_method_call_rec call = scrl_call_record(scroll);
    if (method(&call, SCROLL_OP_INITIALISE) < 0) return -1;
    scroll.store = std::make_shared<ItemStore>(method, call.state);

    const int ring_count = scroll.ring_next->item_count;
    scrl_set_item_count(scroll, std::max(ring_count, scroll.last_shown()));
    if (scroll.item_count < scroll.rows()) return -1;
    if (method != sm_mbscroll) show_served_rows(*scroll.field);
    return 0;
}

int scrl_method_reinstall(field_rec& field) {
    if (!field.scroll) return -1;
    field.scroll->attribute_template = field.first().bits;
    return scrl_method_install(*field.scroll);
}

scroll_method_function scrl_property_method(const field_rec& field) {
    const scroll_rec* scroll = field.scroll;
    const bool has_own = scroll && scroll->store && !scroll->is_wrapped();
    const auto method = has_own ? scroll->store->method : method_of(single_hook(HookKind::default_scroll));
    // Of the two built-in methods, this one suits values that are mostly absent.
    return method && method != sm_mbscroll ? method : scrl_vector_method;
}

void scrl_item_release(scroll_rec& scroll) {
    if (scroll.sync_group) fld_sync_remove_array(*scroll.field);
    detach_record(scroll);
}

void scrl_item_release_all(screen_rec& screen) {
    for (const std::unique_ptr<sync_group_rec>& group : screen.sync_groups) fld_sync_remove_all(*group);
    for (const std::unique_ptr<field_rec>& field : screen.fields) {
        if (field->scroll) scrl_item_release(*field->scroll);
    }
}

void scrl_shut_down_methods() {
    std::vector<scroll_method_function> methods{method_of(single_hook(HookKind::default_scroll)),
                                                method_of(single_hook(HookKind::second_scroll)), sm_mbscroll};
    for (const installed_function_rec& row : installed_functions(HookKind::scroll_method)) {
        methods.push_back(method_of(&row));
    }
    // A method installed under several names, or also as a default, hears of the shut-down once.
    std::ranges::sort(methods);
    const auto [repeated, end] = std::ranges::unique(methods);
    methods.erase(repeated, end);
    for (const scroll_method_function method : methods) {
        if (method) method(nullptr, SCROLL_OP_SHUT_DOWN);
    }
}

}  // namespace kov
