#include "menus/splitters/splitter_properties.h"

#include <kov/properties.h>

#include "menus/splitters/panes.h"
#include "menus/splitters/splitter.h"
#include "menus/splitters/splitter_hook.h"
#include "objects/presentation.h"
#include "objects/properties.h"
#include "objects/screen.h"

namespace kov {
namespace {

splitter_rec& splitter_of(const prop_request_rec& request) { return static_cast<splitter_rec&>(*request.object); }
pane_rec& pane_of(const prop_request_rec& request) { return static_cast<pane_rec&>(*request.object); }

int answer(prop_request_rec& request, int value) {
    request.value.integer = value;
    return 0;
}

int answer_id(prop_request_rec& request, object_rec* object) {
    return answer(request, object ? obj_id_of(*object) : 0);
}

int get_argument(prop_request_rec& request) { return answer(request, static_cast<int>(request.row->argument)); }
int get_screen(prop_request_rec& request) { return answer_id(request, request.object->owner); }
int get_rows(prop_request_rec& request) { return answer(request, splitter_of(request).rows); }
int get_columns(prop_request_rec& request) { return answer(request, splitter_of(request).columns); }
int get_parent_pane(prop_request_rec& request) { return answer_id(request, splitter_of(request).parent_pane); }
int get_splitter(prop_request_rec& request) { return answer_id(request, pane_of(request).splitter); }

int get_screen_pane(prop_request_rec& request) {
    const pane_link_rec* link = attr_find<pane_link_rec>(*request.object);
    return answer_id(request, link ? link->pane : nullptr);
}

int get_member(prop_request_rec& request) {
    const splitter_rec& splitter = splitter_of(request);
    const auto index = static_cast<size_t>(std::max(request.index, 1) - 1);
    return index < splitter.panes.size() ? answer_id(request, splitter.panes[index].get()) : PR_E_INDEX;
}

int get_fixed(prop_request_rec& request) {
    return answer(request, scr_px_flag_value(*request.object, PxFlag::fixed_splitter));
}

int set_fixed(prop_request_rec& request) {
    scr_px_flag_set(*request.object, PxFlag::fixed_splitter, request.value.integer != 0);
    return 0;
}

ItemCode size_item(const prop_request_rec& request) { return static_cast<ItemCode>(request.row->argument); }

std::optional<std::uint8_t> size_index(const prop_request_rec& request) {
    const splitter_rec& splitter = splitter_of(request);
    const int index = std::max(request.index, 1);
    if (index > (size_item(request) == ItemCode::row_size ? splitter.rows : splitter.columns)) return std::nullopt;
    return static_cast<std::uint8_t>(index - 1);
}

// The user may have dragged the bars, so the window is asked first. Every change is preceded by this too.
int get_size(prop_request_rec& request) {
    const std::optional<std::uint8_t> index = size_index(request);
    if (!index) return PR_E_INDEX;
    call_splitter_hook(SplitterEvent::read_sizes, 0, *request.object);
    const std::optional<item_rec> size = scr_item_get_sub(request.object->items, size_item(request), *index);
    request.value.text = size ? size->text() : "";
    return 0;
}

int set_size(prop_request_rec& request) {
    const std::optional<std::uint8_t> index = size_index(request);
    if (!index) return PR_E_INDEX;
    if (!request.object->items.set_sub_text(size_item(request), *index, request.value.text)) return PR_E_VALUE;
    call_splitter_hook(SplitterEvent::apply_sizes, 0, *request.object);
    return 0;
}

int get_form_name(prop_request_rec& request) {
    request.value.text = pane_content_name(pane_of(request), ObjectKind::screen);
    return 0;
}

int set_form_name(prop_request_rec& request) {
    pane_rec& pane = pane_of(request);
    if (pane.nested) return PR_E_NOT_APPLICABLE;
    if (!pane_set_content(pane, ObjectKind::screen, request.value.text)) return PR_E_VALUE;
    if (splitter_hook) splitter_reopen_pane(pane);
    return 0;
}

constexpr PropRow text_item_row(int property, ItemCode code) {
    return {property, PropType::text, prop_item_get, prop_item_set, static_cast<std::int64_t>(code)};
}

constexpr PropRow size_row(int property, ItemCode code) {
    return {property, PropType::text, get_size, set_size, static_cast<std::int64_t>(code), PropFlag::multi_valued};
}

constexpr PropRow splitter_rows[] = {
    text_item_row(PR_NAME, ItemCode::name),
    {PR_ID, PropType::integer, prop_get_object_id},
    {PR_WIDGET_TYPE, PropType::integer, get_argument, nullptr, PV_SPLITTER},
    {PR_SCREEN, PropType::integer, get_screen},
    {PR_SPLITTER_ROWS, PropType::integer, get_rows},
    {PR_SPLITTER_COLUMNS, PropType::integer, get_columns},
    {PR_MEMBER, PropType::integer, get_member, nullptr, 0, PropFlag::multi_valued},
    {PR_PANE, PropType::integer, get_parent_pane},
    {PR_FIXED_SPLITTER, PropType::yes_no, get_fixed, set_fixed},
    size_row(PR_PANE_HEIGHT, ItemCode::row_size),
    size_row(PR_PANE_WIDTH, ItemCode::column_size),
};

constexpr PropRow pane_rows[] = {
    text_item_row(PR_NAME, ItemCode::name),
    {PR_ID, PropType::integer, prop_get_object_id},
    {PR_WIDGET_TYPE, PropType::integer, get_argument, nullptr, PV_PANE},
    {PR_SCREEN, PropType::integer, get_screen},
    {PR_SPLITTER, PropType::integer, get_splitter},
    {PR_FORM_NAME, PropType::text, get_form_name, set_form_name, 0, PropFlag::always_set},
};

constexpr PropRow screen_rows[] = {{PR_PANE, PropType::integer, get_screen_pane}};

constexpr prop_spec_rec specs[] = {
    {ObjectKind::splitter, splitter_rows},
    {ObjectKind::pane, pane_rows},
    {ObjectKind::screen, screen_rows},
};

}  // namespace

void splitter_install_properties() { prop_register_tables({}, specs); }

}  // namespace kov
