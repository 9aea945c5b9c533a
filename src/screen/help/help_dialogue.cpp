#include "screen/help/help_dialogue.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/messages.h>
#include <kov/mouse.h>
#include <kov/options.h>
#include <kov/screens.h>

#include "fields/put.h"
#include "fields/reference.h"
#include "fields/selection_groups.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/field_search.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/help/help.h"
#include "screen/help/transfers.h"
#include "screen/keys/key_codes.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_state.h"
#include "screen/properties/object_operations.h"

namespace kov {
namespace {

enum class HelpKind { read_only, selection, menu, data_entry };

struct HelpLayout {
    HelpKind kind = HelpKind::read_only;
    field_rec* only_field = nullptr;  // the one plain field that can be typed into, if there is just one
};

bool holds_data(WidgetKind kind) {
    const bool is_button = kind >= WidgetKind::push_button && kind <= WidgetKind::check_box;
    return !is_button && kind != WidgetKind::dynamic_label && kind < WidgetKind::chart;
}

std::string text_of(const element_rec& element) { return ref_get_text(ref_from_element(element)); }

HelpLayout inspect(const screen_rec& screen) {
    HelpLayout layout;
    int enterable = 0;
    for (field_rec* field : obj_fields_in_order(screen)) {
        const element_rec& first = field->first();
        if (first.bits.has(ElementBit::menu) && !text_of(first).empty()) return {HelpKind::menu};
        if (!holds_data(field->widget_kind)) continue;

        if (field->widget_kind == WidgetKind::list_box && field->scroll) {
            layout.kind = HelpKind::data_entry;
        } else if (inp_can_enter(first)) {
            layout = {HelpKind::data_entry, ++enterable == 1 && !field->scroll ? field : nullptr};
        }
    }
    return layout;
}

void copy_edits(field_rec& edit_field, const field_rec& model) {
    constexpr Flags<ElementBit> edit_bits{
        ElementBit::char_edit_mask, ElementBit::required,   ElementBit::validated,      ElementBit::modified,
        ElementBit::clear_on_input, ElementBit::upper_case, ElementBit::lower_case,     ElementBit::must_fill,
        ElementBit::no_auto_tab,    ElementBit::user_flag,  ElementBit::right_justified};
    constexpr ItemCode edit_items[] = {ItemCode::minimum,       ItemCode::maximum,      ItemCode::check_digit,
                                       ItemCode::amount_format, ItemCode::char_pattern, ItemCode::field_pattern,
                                       ItemCode::edit_mask};

    const int length = model.data_length();
    if (edit_field.data_length() != length)
        obj_set_field_length(edit_field, std::min<int>(edit_field.length, length), length);
    for (element_rec& element : edit_field.elements) element.bits.take(model.first().bits, edit_bits);

    for (const ItemCode code : edit_items) {
        if (model.items.has(code)) scr_item_set(edit_field.items, code, std::nullopt);
    }
    // In their own order, which pairs the bounds of several ranges.
    for (const item_rec item : model.items) {
        if (std::find(std::begin(edit_items), std::end(edit_items), item.code) != std::end(edit_items)) {
            edit_field.items.append(item.code, item.data);
        }
    }
}

class HelpDialogue {
public:
    HelpDialogue(HelpKind kind, TransferList* transfers, std::optional<ObjectId> edit_field)
        : kind_(kind), handle_(current_screen->handle), transfers_(transfers), edit_field_(edit_field) {}

    std::optional<std::string> run() {
        if (kind_ == HelpKind::read_only) prepare_read_only(*current_screen);
        while (find_screen(handle_)) {
            const int key = read_key();
            if (!find_screen(handle_)) {
                if (key != FORM_GONE) sm_ungetkey(key);
            } else if (key == ABORT || !act_on(key)) {
                break;
            }
        }
        return confirmed_;
    }

private:
    static void prepare_read_only(screen_rec& screen) {
        if (!screen.items.has(ItemCode::status_text))
            scr_item_set_text(screen.items, ItemCode::status_text, sm_msg_get(SM_HITANY));
        screen.flags.set(ScreenFlag::cursor_hidden);
        scr_status_redraw();
    }

    int read_key() const {
        if (kind_ == HelpKind::data_entry) return sm_input(IN_FORM_GONE | IN_DATA);
        if (kind_ != HelpKind::read_only) {
            const ScopedValue folding(options[IN_MNUFOLD], OK_UPPER_OR_LOWER);
            return sm_input(IN_FORM_GONE | IN_MENU);
        }
        int key = 0;
        while (key == 0) key = display_hook ? send_notice(PX_EV_KEY, sm_getkey()) : sm_getkey();
        return key;
    }

    // Each of these is true while the dialogue goes on.
    bool act_on(int key) {
        if (kind_ == HelpKind::read_only && act_on_read_only(key)) return true;
        if (key_is_character(key)) return act_on_character();
        if (app_run_key_ctrl_nested(key)) return true;
        if (key == CLWIN || key == EXIT || key == close_application_key) return close_window(key);

        if (key == XMIT && current_screen->handle == handle_) {
            if (kind_ == HelpKind::selection) transfers_->collect();
            const field_rec* field = edit_field_ ? object_cast<field_rec>(obj_from_id(*edit_field_)) : nullptr;
            if (field) confirmed_ = text_of(field->first());
        }
        return kind_ != HelpKind::read_only && key != XMIT;
    }

    // Without an input loop the screen has to do these itself.
    static bool act_on_read_only(int key) {
        switch (key) {
            case HELP:
            case FHLP: help_key(key); return true;
            case CYCL: sm_wrotate(1); return true;
            case VWPT: sm_winsize(); return true;
            default: return key == MOUS && !mouse_state.left.pressed;
        }
    }

    bool act_on_character() {
        const element_rec* element = scr_current_element();
        switch (kind_) {
            case HelpKind::selection: transfers_->collect(); return false;
            case HelpKind::read_only:
                if (element && holds_data(element->field->widget_kind)) confirmed_ = text_of(*element);
                return false;
            case HelpKind::menu:
                if (element && element->field->items.has(ItemCode::help_screen)) help_key(HELP);
                return true;
            case HelpKind::data_entry: break;
        }
        return true;
    }

    // The key closes the current window, which may be one that the help screen opened.
    bool close_window(int key) {
        const bool on_help_screen = current_screen->handle == handle_;
        if (transfers_ && on_help_screen) transfers_->clear();
        if (key == close_application_key) sm_ungetkey(key);
        if (on_help_screen || key == close_application_key) return false;
        sm_close_screen();
        return true;
    }

    const HelpKind kind_;
    const ScreenHandle handle_;
    TransferList* const transfers_;
    const std::optional<ObjectId> edit_field_;
    std::optional<std::string> confirmed_;
};

}  // namespace

void help_run_selection(TransferList& transfers, const std::string& wanted_text) {
    if (!wanted_text.empty()) fld_goto_item(wanted_text);
    HelpDialogue(HelpKind::selection, &transfers, std::nullopt).run();
}

std::optional<std::string> help_run_screen(std::optional<ObjectId> asking_field, const std::string& text) {
    const HelpLayout layout = inspect(*current_screen);
    const field_rec* model = asking_field ? object_cast<field_rec>(obj_from_id(*asking_field)) : nullptr;
    std::optional<ObjectId> edit_field;
    if (model && layout.only_field) {
        edit_field = obj_id_of(*layout.only_field);
        copy_edits(*layout.only_field, *model);
        fld_put_field_occurrence(*layout.only_field, 1, text);
        sm_home();
    }
    return HelpDialogue(layout.kind, nullptr, edit_field).run();
}

}  // namespace kov
