// The properties that several kinds of object share: identity, place, functions, help and XML.
#include <algorithm>

#include "fields/local_data_blocks.h"
#include "menus/tabs/tab.h"
#include "objects/containers.h"
#include "objects/names.h"
#include "objects/presentation.h"
#include "objects/report_hook.h"
#include "screen/messages/status_line.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

using enum ObjectKind;

int box_type(const box_rec& frame) {
    if (frame.has(BoxFlag::grid)) return PV_GRID_FRAME;
    if (frame.has(BoxFlag::chart)) return PV_GRAPH;
    if (frame.has(BoxFlag::tab_control)) return PV_TAB_DECK;
    if (frame.has(BoxFlag::full_width)) return PV_LAYOUT_AREA;
    if (frame.has(BoxFlag::box)) return PV_BOX;
    return frame.has(BoxFlag::vertical_line) ? PV_VERTICAL_LINE : PV_HORIZONTAL_LINE;
}

int get_widget_type(Request& request) {
    switch (request.object->kind) {
        case field: return answer(request, with(field_of(request).widget_kind));
        case box: return answer(request, box_type(box_of(request)));
        case label: return answer(request, PV_STATIC_LABEL);
        case screen: return answer(request, PV_SCREEN);
        case group: return answer(request, PV_SELECTION_GROUP);
        case sync_group: return answer(request, PV_SYNC_GROUP);
        case table_view: return answer(request, PV_TABLE_VIEW);
        case splitter: return answer(request, PV_SPLITTER);
        case pane: return answer(request, PV_PANE);
        default: return answer(request, PV_APPLICATION);
    }
}

int set_name(Request& request) {
    if (obj_name_in_use(screen_of(request), request.value.text)) return PR_E_VALUE;
    if (const int result = prop_item_set(request)) return result;
    if (auto* renamed = object_cast<field_rec>(request.object)) ldb_reset_field_link(*renamed);
    if (screen_of(request).has(ScreenFlag::local_data_block)) ldb_entries_changed();
    return 0;
}

int get_memo(Request& request) {
    const auto memo = scr_item_get_sub(request.object->items, ItemCode::memo, argument_of<std::uint8_t>(request));
    return answer(request, memo ? memo->text() : std::string_view());
}

int set_memo(Request& request) {
    ItemList& items = request.object->items;
    const auto number = argument_of<std::uint8_t>(request);
    if (!request.value.text.empty()) return accepted(items.set_sub_text(ItemCode::memo, number, request.value.text));
    scr_item_set_sub(items, ItemCode::memo, number, std::nullopt);
    return 0;
}

constexpr PropRow memo_row(int property) { return {property, text, get_memo, set_memo, property - PR_MEMO1 + 1}; }

int get_kpl_source(Request& request) {
    std::string source;
    for (const std::string_view line : request.object->items.texts(ItemCode::kpl_source)) (source += line) += '\n';
    return answer(request, source);
}

int set_kpl_source(Request& request) {
    ItemList lines;
    for (std::string_view rest = request.value.text; !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
        if (!lines.append_text(ItemCode::kpl_source, line.substr(0, line.find('\r')))) return PR_E_VALUE;
    }
    scr_item_replace_group(*request.object, ItemCode::kpl_source, lines);
    return 0;
}

void show_status_text(object_rec& object) {
    if (object.owner == stack_top && object.owner->has(ScreenFlag::entered)) scr_status_redraw();
}

void tell_report_writer(object_rec& object) {
    if (object.kind == report_node) call_report_hook(ReportEvent::node_xml_changed, 0, &object);
}

// Only report nodes that can have occurrences answer for their XML element; the others can still be given one.
int check_node_xml(Request& request) {
    if (request.setting || request.property == PR_COMMENTS) return 0;
    return call_report_hook(ReportEvent::node_has_items, 0, request.object) != 0 ? 0 : PR_E_NO_HANDLER;
}

// Rows and columns count from 1.
int move_start(Request& request) {
    if (!value_between(request, 1, max_screen_size)) return PR_E_VALUE;
    object_rec& object = *request.object;
    // Grids place their members, and decks their cards.
    if (object.kind == field && (field_of(request).grid || tab_get_card_record(object))) return PR_E_NOT_APPLICABLE;
    const ObjectExtent extent = obj_extent(object);
    const int target = request.value.integer - 1;
    using enum PxSetting;
    if (request.property == PR_START_ROW) {
        GeometryChange change(request, pixel_top, {start_row, end_row, pixel_bottom});
        obj_move_by(object, target - extent.top, 0);
        change.keep(0);
    } else {
        GeometryChange change(request, pixel_left, {start_column, end_column, pixel_right});
        obj_move_by(object, 0, target - extent.left);
        change.keep(0);
    }
    obj_screen_rebuild(screen_of(request));
    obj_show_anew(object);
    return 0;
}

int get_card(Request& request) {
    const tab_card_rec* card = tab_get_card_of_widget(*request.object);
    return answer_object(request, card ? card->widget : nullptr);
}

int set_card(Request& request) {
    const field_rec* widget = related_object<field_rec>(request);
    tab_card_rec* card = widget ? tab_get_card_record(*widget) : nullptr;
    if (!card && request.value.integer != 0) return PR_E_VALUE;
    tab_add_widget_to_card(card, *request.object);
    obj_show_anew(*request.object);
    return accepted(tab_get_card_of_widget(*request.object) == card);
}

constexpr PropRow identity_rows[] = {
    {PR_ID, integer, prop_get_object_id},
    {PR_WIDGET_TYPE, integer, get_widget_type},
    item_row(PR_JAVA_TAG, ItemCode::java_tag),
    memo_row(PR_MEMO1),
    memo_row(PR_MEMO2),
    memo_row(PR_MEMO3),
    memo_row(PR_MEMO4),
    memo_row(PR_MEMO5),
    memo_row(PR_MEMO6),
    memo_row(PR_MEMO7),
    memo_row(PR_MEMO8),
    memo_row(PR_MEMO9),
};

constexpr PropRow widget_rows[] = {
    item_row(PR_NAME, ItemCode::name, text, set_name),
    {PR_SCREEN, integer, [](Request& r) { return answer_object(r, r.object->owner); }},
};

constexpr PropRow document_rows[] = {
    item_row(PR_COMMENTS, ItemCode::comments),
    item_row(PR_XML_TAG, ItemCode::xml_tag, text, then<prop_xml_name_set, tell_report_writer>),
    item_row(PR_XML_ATTRIBUTES, ItemCode::xml_attributes, text, then<prop_item_set, tell_report_writer>),
    item_row(PR_XML_PREFIX, ItemCode::xml_prefix, text, then<prop_item_set, tell_report_writer>),
    item_row(PR_XML_POSTFIX, ItemCode::xml_postfix, text, then<prop_item_set, tell_report_writer>),
};

constexpr PropRow place_rows[] = {
    {PR_START_ROW, integer, [](Request& r) { return answer(r, obj_extent(*r.object).top + 1); }, move_start},
    {PR_START_COLUMN, integer, [](Request& r) { return answer(r, obj_extent(*r.object).left + 1); }, move_start},
    {PR_CARD, integer, get_card, set_card},
};

constexpr PropRow end_rows[] = {
    {PR_END_ROW, integer, [](Request& r) { return answer(r, obj_extent(*r.object).bottom + 1); }},
    {PR_END_COLUMN, integer, [](Request& r) { return answer(r, obj_extent(*r.object).right + 1); }},
};

constexpr PropRow function_rows[] = {
    item_row(PR_ENTRY_FUNCTION, ItemCode::entry_function),
    item_row(PR_EXIT_FUNCTION, ItemCode::exit_function),
    item_row(PR_VALIDATION_FUNC, ItemCode::validation_function),
    item_row(PR_DOUBLE_CLICK, ItemCode::double_click),
    item_row(PR_NEXT_TAB_STOP, ItemCode::next_field),
    item_row(PR_PREV_TAB_STOP, ItemCode::previous_field),
};

constexpr PropRow help_rows[] = {
    item_row(PR_STATUS_LINE_TEXT, ItemCode::status_text, text, then<prop_item_set, show_status_text>),
    item_row(PR_HELP_SCREEN, ItemCode::help_screen),
    item_row(PR_SELECTION_SCREEN, ItemCode::selection_screen),
    item_row(PR_EXTERNAL_HELP_TAG, ItemCode::external_help),
    {PR_KPL_SOURCE, text, get_kpl_source, set_kpl_source},
};

}  // namespace

void register_common_properties() {
    register_rows({application, screen, field, label, box, group, sync_group, table_view, splitter, pane},
                  identity_rows);
    register_rows({field, label, box, group, sync_group, table_view, splitter, pane}, widget_rows);
    register_rows({screen, field, label, box, group, sync_group, table_view}, document_rows);
    register_rows({report_node}, document_rows, check_node_xml);
    register_rows({field, label, box}, place_rows);
    register_rows({field, label}, end_rows);
    register_rows({field, group, box}, function_rows);
    register_rows({screen, field, group, box}, help_rows);
}

}  // namespace kov::base_properties
