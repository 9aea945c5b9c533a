#include "px/display_events.h"

#include <kov/keys.h>
#include <kov/properties.h>

#include "menus/menu/records.h"
#include "px/fields/array.h"
#include "px/fields/caret.h"
#include "px/fields/editing.h"
#include "px/fields/field_changes.h"
#include "px/fields/option_menus.h"
#include "px/forms/form_window.h"
#include "px/forms/show_area.h"
#include "px/forms/sync.h"
#include "px/forms/window_geometry.h"
#include "px/handler_table.h"
#include "px/input/key_actions.h"
#include "px/input/mouse.h"
#include "px/input/type_ahead.h"
#include "px/input/typed_run.h"
#include "px/layout/field_order.h"
#include "px/layout/form_layout.h"
#include "px/layout/form_size.h"
#include "px/layout/object_geometry.h"
#include "px/layout/object_moves.h"
#include "px/layout/reposition.h"
#include "px/menus/bars.h"
#include "px/services/help.h"
#include "px/services/message_dialog.h"
#include "px/settings/stored.h"
#include "px/setup.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/memory.h"

namespace kov {
namespace {

template <typename Request>
Request* request_for(Opcode<Request>, void* data) {
    return static_cast<Request*>(data);
}

// Passes a notice on to the window system as it is. Data without a type is the opcode's request.
template <const auto& opcode, typename Data>
void forward(HandlerTable& table, Notice<Data> notice) {
    table.on<[](int argument, Data* data) {
        if constexpr (std::is_void_v<Data>) {
            return px_send(opcode, argument, request_for(opcode, data));
        } else {
            return px_send(opcode, argument, data);
        }
    }>(notice);
}

// Lets `action` work on the form of the object's screen.
template <void (*action)(px_form_rec&)>
int on_form(const object_rec& object) {
    px_form_rec* form = px_form_of_object(&object);
    if (!form) return px_no_object;
    action(*form);
    return px_ok;
}

template <FormChange change>
void mark(px_form_rec& form) {
    px_form_changed(form, change);
}

template <WidgetChange change>
int post(box_rec& box) {
    return px_widget_post_change(box, change);
}

template <auto command>
int on_current_element() {
    element_rec* element = current_screen ? current_screen->current_element : nullptr;
    return element ? command(*element) : px_no_window;
}

int frame_property(int set, FrameProperty& request) {
    request.answered = true;
    if (request.property != PR_HELP_FILE) return px_send(PX_OP_FRAME_PROPERTY, set, request);
    if (set) return px_send(PX_OP_FRAME_PROPERTY, -1, request);
    request.text = px_help_default_book();
    return 1;
}

void recolor(px_form_rec& form) {
    if (!px_form_colors_refresh(form)) return;
    px_form_changed(form, FormChange::colors);
    px_colors_index_changed(form);
}

void restyle(px_form_rec& form) {
    px_screen_is_hidden(*form.screen) ? px_form_relayout(form) : px_form_changed(form, FormChange::style);
}

void centre(px_form_rec& form) {
    if (form.geometry) form.geometry->centre = true;
}

bool has_window(const screen_rec& screen) {
    const px_form_rec* form = px_form_of_object(&screen);
    return form && form->has(FormFlag::has_window);
}

int set_loading(int loading, const screen_rec& screen) {
    px_form_rec* form = px_form_of_object(&screen);
    if (!form) return px_failed;
    form->flags.set(FormFlag::loading, loading);
    return px_ok;
}

int apply_setting(int setting, object_rec& object) { return px_apply_setting(static_cast<PxSetting>(setting), object); }

template <const auto& opcode>
int toolbar_property(int property, prop_request_rec& request) {
    switch (px_send(opcode, property, request)) {
        case px_handled: return 0;
        case px_failed: return PR_E_MALLOC;
        case px_ok: return PR_E_NO_HANDLER;
        default: return PR_E_ERROR;
    }
}

int field_state(int kind, const StateChange& change) {
    return kind == selection_change ? px_field_note_selection(change) : px_field_note_state(*change.element);
}

int selection_length(int field_number, int& start) {
    element_rec* element = current_screen ? current_screen->element(field_number) : nullptr;
    return element ? px_edit_selection_length(*element, start) : 0;
}

int recolor_widget(box_rec& box) {
    const int result = px_widget_post_change(box, WidgetChange::colors);
    // What lies in it may inherit its background.
    if (px_form_rec* form = px_form_of_object(&box)) px_colors_index_changed(*form);
    return result;
}

void add_input_notices(HandlerTable& table) {
    table.on<px_act_on_key>(PX_EV_KEY);
    table.on<px_typed_run_skip>(PX_EV_RUN_SKIP);
    table.on<px_mouse_set_target>(PX_EV_MOUSE_TARGET);
    table.on<px_mouse_is_target>(PX_EV_MOUSE_SAME_TARGET);
    table.on<[] { px_inq_put(PX_KEY_NULL); }>(PX_EV_WAKE);
    table.on<px_hold_type_ahead>(PX_EV_HOLD_TYPE_AHEAD);
    table.on<px_release_type_ahead>(PX_EV_RELEASE_TYPE_AHEAD);
    table.on<[](int key) { return key == PX_KEY_GOTO_FIELD; }>(PX_EV_IS_GOTO_FIELD);
    table.on<px_caret_show>(PX_EV_CARET_SHOW);
    table.on<px_caret_set_mode>(PX_EV_CARET_MODE);
    table.on<px_caret_note_moved>(PX_EV_CARET_MOVE);
    table.on<px_caret_reset>(PX_EV_CARET_RESET);
    table.on<px_busy_cursor>(PX_EV_BUSY_CURSOR);
    table.on<[](const ScreenArea& area) { px_show_area_request(*area.screen); }>(PX_EV_SHOW_AREA);
}

void add_service_notices(HandlerTable& table) {
    table.on<px_quit>(PX_EV_QUIT);
    table.on<px_flush_display>(PX_EV_FLUSH);
    table.on<[](const char* name) { px_set_default_unit(name ? name : ""); }>(PX_EV_SET_UNITS);
    table.on<px_install_key_tables>(PX_EV_KEY_TABLES);
    table.on<frame_property>(PX_EV_HELP_TEXT);
    table.on<px_help_mode>(PX_EV_HELP_MODE);
    table.on<[](void* block) { sm_ffree(block); }>(PX_EV_FREE);
    table.on<px_status_text_changed>(PX_EV_STATUS_TEXT);
    table.on<px_status_flush>(PX_EV_STATUS_FLUSH);
    table.on<px_status_position_text>(PX_EV_STATUS_POSITION);
    table.on<px_message_show>(PX_EV_MSG_SHOW);
    table.on<px_message_close>(PX_EV_MSG_CLOSE);
}

void add_forwarded_notices(HandlerTable& table) {
    forward<PX_OP_HELP_CURSOR>(table, PX_EV_FORWARD_C1A);
    forward<PX_OP_TOOLTIP_OPTION>(table, PX_EV_FORWARD_10);
    forward<PX_OP_TOOLTIP_STYLE>(table, PX_EV_FORWARD_11);
    forward<PX_OP_FORM_SHOW_STATE>(table, PX_EV_FORWARD_321);
    forward<PX_OP_STATUS_LAYOUT>(table, PX_EV_FORWARD_902);
    forward<PX_OP_TOOLTIPS_ON>(table, PX_EV_OPTION_85);
    forward<PX_OP_TOOLTIP_DELAY>(table, PX_EV_FORWARD_813);
    forward<PX_OP_MSG_RESERVED_A03>(table, PX_EV_FORWARD_A03);
    table.on<[](int argument, FileDialogRequest& request) {
        return px_with_message_line([&] { return px_send(PX_OP_FILE_DIALOG, argument, request); });
    }>(PX_EV_MSGLINE_FORWARD_C02);
    table.on<[](int argument, FileDialogRequest& request) {
        return px_with_message_line([&] { return px_send(PX_OP_FOLDER_DIALOG, argument, request); });
    }>(PX_EV_MSGLINE_FORWARD_C1B);
    forward<PX_OP_FONT_ENUMERATE>(table, PX_EV_FORWARD_C11);
    forward<PX_OP_VIEWER_PREPARE>(table, PX_EV_FORWARD_C0D);
    forward<PX_OP_FONT_NORMALISE>(table, PX_EV_FORWARD_C12);
    forward<PX_OP_VIEWER_FINISH>(table, PX_EV_FORWARD_C16);
    forward<PX_OP_WINDOW_SYSTEM>(table, PX_EV_FORWARD_C17);
    forward<PX_OP_BASIC_COLORS>(table, PX_EV_FORWARD_C);
    forward<PX_OP_CHART_EXPORT>(table, PX_EV_FORWARD_C19);
    forward<PX_OP_FRAME_WINDOW>(table, PX_EV_FRAME_WINDOW);
    forward<PX_OP_GRAPH_COLORS>(table, PX_EV_FORWARD_F00);
    forward<PX_OP_TAB_DECK>(table, PX_EV_FORWARD_1000);
    table.on<[](int argument, void* line) {
        return px_send(PX_OP_TEXT_LINE_INFO, argument, static_cast<LineInfo*>(line));
    }>(PX_EV_FORWARD_C13);
    table.on<[](int argument, void* move) {
        return px_send(PX_OP_TEXT_MOVE_LINES, argument, static_cast<LineMove*>(move));
    }>(PX_EV_FORWARD_C14);
}

void add_form_notices(HandlerTable& table) {
    table.on<px_form_open>(PX_EV_FORM_OPEN);
    table.on<px_form_close>(PX_EV_FORM_CLOSE);
    table.on<px_form_request_geometry>(PX_EV_FORM_GEOMETRY);
    table.on<has_window>(PX_EV_FORM_HAS_WINDOW);
    table.on<has_window>(PX_EV_FORM_HAS_WINDOW_2);
    table.on<on_form<recolor>>(PX_EV_FORM_COLORS);
    table.on<px_form_request_size>(PX_EV_FORM_SIZE);
    table.on<px_form_get_viewport>(PX_EV_VIEWPORT_GET);
    table.on<px_form_set_viewport>(PX_EV_VIEWPORT_SET);
    table.on<px_form_layout>(PX_EV_FORM_LAYOUT);
    table.on<px_form_reposition>(PX_EV_FORM_REPOSITION);
    table.on<on_form<px_form_hide>>(PX_EV_FORM_HIDE);
    table.on<on_form<px_form_show>>(PX_EV_FORM_SHOW);
    table.on<on_form<mark<FormChange::title>>>(PX_EV_FORM_TITLE);
    table.on<apply_setting>(PX_EV_SETTING);
    table.on<apply_setting>(PX_EV_OBJECT_SETTING);
    table.on<px_form_min_cells>(PX_EV_FORM_MIN_CELLS);
    table.on<[](int allow) { px_globals().suppress_next_form = allow == 0; }>(PX_EV_SUPPRESS_NEXT);
    table.on<on_form<restyle>>(PX_EV_FORM_STYLE);
    table.on<on_form<mark<FormChange::look>>>(PX_EV_FORM_WINDOW_KIND);
    table.on<[] { px_globals().centre_next_form = true; }>(PX_EV_CENTRE_NEXT);
    table.on<set_loading>(PX_EV_FORM_LOADING);
    table.on<on_form<centre>>(PX_EV_FORM_CENTRE);
    table.on<on_form<px_form_fit_contents>>(PX_EV_FORM_FIT_CONTENTS);
    table.on<px_form_position_text>(PX_EV_FORM_POS_TEXT);
    table.on<px_screen_sort_by_position>(PX_EV_FIELDS_SORTED);
    table.on<px_object_bounds_request>(PX_EV_OBJECT_BOUNDS);
    table.on<[](const ObjectMove& move) {
        return px_object_move_pixels(*move.object, {move.x, move.y});
    }>(PX_EV_OBJECT_MOVE);
}

void add_menu_notices(HandlerTable& table) {
    table.on<px_menu_title_changed>(PX_EV_MENU_PROPERTY);
    table.on<px_menu_installed>(PX_EV_MENU_INSTALL);
    table.on<px_menu_node_freed>(PX_EV_MENU_REMOVE);
    table.on<px_menu_node_freed>(PX_EV_MENU_DELETE);
    table.on<px_menu_item_removed>(PX_EV_MENU_ITEM_REMOVE);
    table.on<px_menu_item_changed>(PX_EV_MENU_ITEM_PROPERTY);
    table.on<px_menu_item_added>(PX_EV_MENU_ITEM_ADD);
    table.on<px_menu_pop_up>(PX_EV_MENU_POPUP);
    table.on<px_menu_install_freed>(PX_EV_MENU_NODE_FREE);
    table.on<px_menu_show_toolbars>(PX_EV_TOOLBARS);
    table.on<toolbar_property<PX_OP_TOOLBAR_GET_INFO>>(PX_EV_TOOLBAR_GET);
    table.on<toolbar_property<PX_OP_TOOLBAR_SET_INFO>>(PX_EV_TOOLBAR_SET);
}

void add_field_notices(HandlerTable& table) {
    table.on<px_field_note_text>(PX_EV_FIELD_TEXT);
    table.on<px_field_scroll_batch>(PX_EV_SCROLL_BATCH);
    table.on<px_field_note_count>(PX_EV_OCC_COUNT);
    table.on<field_state>(PX_EV_FIELD_ATTR);
    table.on<px_field_note_rows>(PX_EV_OCC_INSERT);
    table.on<px_field_count_batch>(PX_EV_SCROLL_BATCH_2);
    table.on<px_field_note_offset>(PX_EV_FIELD_OFFSET);
    table.on<px_field_note_top>(PX_EV_FIELD_TOP);
    table.on<px_field_note_attribute>(PX_EV_FIELD_DISPLAY_ATTR);
    table.on<px_field_note_state>(PX_EV_FIELD_STATE);
    table.on<px_optmenu_open>(PX_EV_OPTMENU_OPEN);
    table.on<px_optmenu_select>(PX_EV_OPTMENU_SELECT);
    table.on<px_field_note_mnemonic>(PX_EV_FIELD_TEXT_OFFSET);
    table.on<px_field_note_look>(PX_EV_FIELD_REFRESH);
    table.on<px_field_note_wrapped_text>(PX_EV_FIELD_WRAP_TEXT);
    table.on<px_occurrence_rect>(PX_EV_OCC_RECT);
    table.on<px_optmenu_mark_open>(PX_EV_FIELD_MARK);
}

void add_editing_notices(HandlerTable& table) {
    table.on<[](int key, element_rec& element) { return px_edit_delete(element, key); }>(PX_EV_EDIT_DELETE);
    table.on<selection_length>(PX_EV_EDIT_SELECTION_LENGTH);
    table.on<px_edit_clear_selection>(PX_EV_EDIT_CLEAR_SELECTION);
    table.on<px_edit_select_key>(PX_EV_EDIT_SELECT_KEY);
    table.on<px_edit_wrap_key>(PX_EV_EDIT_KEY);
    table.on<on_current_element<px_edit_cut>>(PX_EV_EDITCMD_CUT);
    table.on<on_current_element<px_edit_copy>>(PX_EV_EDITCMD_COPY);
    table.on<on_current_element<[](element_rec& e) { return px_edit_paste(e, PasteSource::clipboard); }>>(
        PX_EV_EDITCMD_PASTE);
    table.on<on_current_element<[](element_rec& e) { return px_edit_delete(e, 0); }>>(PX_EV_EDITCMD_DELETE);
    table.on<on_current_element<px_edit_select_all_move>>(PX_EV_EDITCMD_SELECT_ALL);
    table.on<on_current_element<px_edit_clear>>(PX_EV_EDITCMD_CLEAR);
}

void add_array_notices(HandlerTable& table) {
    table.on<px_array_queue>(PX_EV_ARRAY_CREATE);
    table.on<px_array_remove>(PX_EV_ARRAY_DESTROY);
    table.on<on_form<px_form_relayout>>(PX_EV_ARRAY_RELAYOUT);
    table.on<px_field_note_geometry>(PX_EV_ARRAY_GEOMETRY);
    table.on<px_field_note_length>(PX_EV_ARRAY_LENGTH);
    table.on<[](field_rec& field) { return px_array_remove(true, field); }>(PX_EV_ARRAY_RECREATE);
    table.on<[](int rows, field_rec& f) { return px_array_fit(Axis::vertical, rows, f); }>(PX_EV_ARRAY_FIT_ROWS);
    table.on<[](int columns, field_rec& f) { return px_array_fit(Axis::horizontal, columns, f); }>(
        PX_EV_ARRAY_FIT_COLUMNS);
    table.on<[](int on, field_rec& f) { return px_field_note_scroll_bar(Axis::horizontal, on, f); }>(
        PX_EV_ARRAY_PROPERTY);
    table.on<[](int on, field_rec& f) { return px_field_note_scroll_bar(Axis::vertical, on, f); }>(
        PX_EV_ARRAY_PROPERTY_2);
    table.on<px_field_note_hidden>(PX_EV_ARRAY_HIDDEN);
    table.on<px_field_note_alignment>(PX_EV_ARRAY_DATA);
    table.on<px_field_note_title>(PX_EV_ARRAY_REFRESH);
}

void add_label_notices(HandlerTable& table) {
    table.on<px_label_queue>(PX_EV_LABEL_CREATE);
    table.on<px_label_remove>(PX_EV_LABEL_DESTROY);
    table.on<[](label_rec& label) { return px_label_post_change(label, LabelChange::colors); }>(PX_EV_LABEL_COLORS);
    table.on<[](label_rec& label) {
        return px_label_post_change(label, {LabelChange::text, LabelChange::size});
    }>(PX_EV_LABEL_SIZE);
    table.on<[](label_rec& label) { return px_label_post_change(label, LabelChange::text); }>(PX_EV_LABEL_TEXT);
    table.on<on_form<px_form_relayout>>(PX_EV_LABEL_MOVE);
}

void add_widget_notices(HandlerTable& table) {
    table.on<px_widget_queue>(PX_EV_WIDGET_CREATE);
    table.on<px_widget_remove>(PX_EV_WIDGET_DESTROY);
    table.on<recolor_widget>(PX_EV_WIDGET_CONTENTS);
    table.on<on_form<px_form_relayout>>(PX_EV_WIDGET_MOVE);
    table.on<on_form<px_form_relayout>>(PX_EV_WIDGET_RESIZE);
    table.on<post<WidgetChange::style>>(PX_EV_WIDGET_STYLE);
    table.on<post<WidgetChange::title>>(PX_EV_WIDGET_TITLE);
    table.on<post<WidgetChange::title_place>>(PX_EV_WIDGET_TITLE_PLACE);
    table.on<post<WidgetChange::title_look>>(PX_EV_WIDGET_TITLE_LOOK);
    table.on<post<WidgetChange::visibility>>(PX_EV_WIDGET_STATE);
    table.on<post<WidgetChange::chart_data>>(PX_EV_CHART_DATA);
    table.on<post<WidgetChange::chart_redraw>>(PX_EV_CHART_REDRAW);
    table.on<[](int flag, object_rec& object) { return px_send(PX_OP_SCREEN_CHARTS_DIRTY, flag, object.owner); }>(
        PX_EV_CHARTS_DIRTY);
    table.on<px_grid_default_row_height>(PX_EV_GRID_ROW_HEIGHT);
}

struct NoticeTable : HandlerTable {
    NoticeTable() {
        for (const auto add :
             {add_input_notices, add_service_notices, add_forwarded_notices, add_form_notices, add_menu_notices,
              add_field_notices, add_editing_notices, add_array_notices, add_label_notices, add_widget_notices}) {
            add(*this);
        }
    }
};

}  // namespace

int px_display_event(unsigned code, int argument, void* data) {
    return immortal<NoticeTable>().run(code, argument, data);
}

}  // namespace kov
