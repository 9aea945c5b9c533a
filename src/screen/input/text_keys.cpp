#include "screen/input/text_keys.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/options.h>

#include "fields/char_filter.h"
#include "fields/entry_exit.h"
#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/validation.h"
#include "menus/arrays/scroll_keys.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/wrap/wrap.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/shifting.h"
#include "screen/cursor/tab_keys.h"
#include "screen/help/help.h"
#include "screen/help/zoom.h"
#include "screen/input/input_loop.h"
#include "screen/input/input_state.h"
#include "screen/input/text_editing.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_options.h"
#include "screen/objects/field_text.h"
#include "screen/objects/protection.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

KeyResult edit_text(KeyResult (*edit)(int&), int& key) {
    if (inp_entered_is_protected(Protection::entry)) return KeyResult::refused;
    const KeyResult result = edit(key);
    scr_zoom_refresh();
    return result;
}

KeyResult erase_to_end() {
    if (inp_entered_is_protected(Protection::clearing)) return KeyResult::refused;
    fld_store_current_field(false);
    scr_zoom_refresh();
    return KeyResult::handled;
}

KeyResult back_to_field_start(const element_rec& element) {
    if (!inp_backtab_stays_in_field(inp_key_search_flags(BACK))) return KeyResult::unhandled;
    inp_goto_element(element);
    inp_end_field_entry_state();
    return KeyResult::handled;
}

// Stepping over a position leaves a blank there, which the field's pattern has to allow.
KeyResult check_step_right(const element_rec& element) {
    if (element.bits.char_edit() != CharEdit::char_mask || val_check_char(RARR, false) != 0)
        return KeyResult::unhandled;
    return option(CHAR_VAL_OPT) != 0 ? KeyResult::handled : KeyResult::refused;
}

KeyResult insert_or_delete_occurrence(int key) {
    // A zoom window may show only some of the arrays that have to move together.
    const ZoomedFieldScope zoomed;
    const CursorWatch watch;
    if (const KeyResult left = inp_leave_before_move(key, K_INSDEL, false); left != KeyResult::unhandled) return left;
    if (val_grid_row_exit(K_INSDEL, false) != 0 || !watch.element()) return KeyResult::consumed;

    // The transaction manager may let rows come and go that cannot be typed into.
    const int field_number = watch.element()->field_number;
    const bool asked = inp_entered_is_protected({Protection::entry, Protection::clearing});
    if (asked && call_database_hook(DatabaseEvent::may_edit_rows, key, field_number, 0, watch.element()) == 0) {
        return KeyResult::refused;
    }
    if (!watch.element()) return KeyResult::consumed;

    const int occurrence = fld_occurrence_of_element(*watch.element());
    sm_o_ioccur(field_number, occurrence, key == INSL ? 1 : -1);
    if (const field_rec* field = watch.screen() ? current_screen->field(field_number) : nullptr) {
        sm_o_gofield(field_number, std::min(occurrence, inp_occurrence_extent(*field)));
    }
    // The row now under the cursor may be protected otherwise.
    if (asked && watch.screen() && scr_current_element()) {
        inp_occurrence_flags = inp_object_protection(*scr_current_element(), Flags(Protection::all).bits());
    }
    return KeyResult::handled;
}

int key_to_return(const element_rec& element, int key) {
    if (const std::optional<item_rec> item = scr_item_scan(element.field->items, ItemCode::return_key))
        return item->be16(0);
    if (!element.bits.has(ElementBit::no_auto_tab)) return key;
    const auto last = static_cast<size_t>(inp_field_last_char(element) + inp_shift_offset(*element.field));
    return last < element.data.size() ? static_cast<unsigned char>(element.data[last]) : key;
}

bool validate_before_leaving() {
    const CursorWatch watch;
    inp_begin_field_entry_state();
    const auto validate = [] {
        const ZoomedFieldScope zoomed;
        return val_current_occurrence(K_NORMAL) == 0;
    };
    return validate() && watch.element();
}

// A key that leaves its group becomes a blank, which moves by the key's own request.
bool leave_forward(int& key, SearchFlags request) {
    if (!scr_current_element()) return true;
    const ZoomedFieldScope zoomed;
    if (val_current_field(K_NORMAL, false) != 0) return false;
    if (key == NL && val_grid_row_exit(K_NORMAL, false) != 0) return false;

    const group_rec* group = current_screen ? current_screen->current_group : nullptr;
    if (!group || !request.has_all({Search::group_scope, Search::leave_group})) return true;
    key = ' ';
    return val_group_validate(group->number, K_NORMAL) == 0;
}

void move_on_from_filled_field() {
    const FieldPosition start = inp_position_of(scr_current_element());
    if (const auto found = inp_next_field(start, inp_key_search_flags(TAB), Direction::forward)) {
        sm_o_gofield(found->field_number(), found->occurrence);
    } else if (scrl_do_scroll_key(0) != ScrollKeyResult::scrolled) {
        sm_tab();
    }
}

}  // namespace

KeyResult inp_text_field_key(int& key) {
    if (key != 0 && key_is_character(key)) return edit_text(inp_enter_character, key);
    if (const int answer = send_notice(PX_EV_EDIT_SELECT_KEY, key, scr_current_element())) {
        return static_cast<KeyResult>(answer);
    }

    switch (key) {
        case HELP:
        case FHLP:
        case CSHLP:
        case ITSEL:
        case HARD_HELP:
        case HARD_ITSEL: return inp_help_field_key(key);
        case TAB:
        case NL: return inp_field_forward(key, true);
        case BACK: return back_to_field_start(*scr_current_element());
        case FERA: return erase_to_end();
        case INSL:
        case DELL: return insert_or_delete_occurrence(key);
        case BKSP:
        case DELE: return edit_text(inp_delete_character, key);
        case RARR: return check_step_right(*scr_current_element());
        case BOLN:
        case EOLN: inp_line_edge(key); return KeyResult::handled;
        case LWRD:
        case RWRD: inp_word_motion(key); return KeyResult::handled;
        default: return KeyResult::unhandled;
    }
}

KeyResult inp_wordwrap_field_key(int& key) {
    const KeyResult result = scrl_wrap_key(key, inp_occurrence_flags);
    return result == KeyResult::unhandled && scr_current_element() ? inp_text_field_key(key) : result;
}

KeyResult inp_help_field_key(int& key) {
    const CursorWatch watch;
    const bool chosen = help_key(key);
    const element_rec* element = watch.element();
    if (!chosen || !element || element->bits.has(ElementBit::no_auto_tab) || (key_routing(key) & RETURN) != 0) {
        return KeyResult::handled;
    }
    key = TAB;
    return inp_field_forward(key, true);
}

KeyResult inp_field_forward(int& key, bool automatic) {
    if (automatic && !validate_before_leaving()) return KeyResult::consumed;
    if (const element_rec* element = scr_current_element(); element && element->bits.has(ElementBit::return_entry)) {
        key = key_to_return(*element, key);
        return KeyResult::returned;
    }

    const SearchFlags request = inp_key_search_flags(key);
    if (!leave_forward(key, request)) return KeyResult::consumed;
    if (send_notice(PX_EV_RUN_SKIP) != 0) return KeyResult::handled;

    switch (key) {
        case NL: sm_nl(); break;
        case TAB: sm_tab(); break;
        case ' ':
        case RARR: inp_tab(request); break;
        case BKSP:
        case LARR: inp_backtab(request); break;
        default: move_on_from_filled_field(); break;
    }
    return KeyResult::handled;
}

}  // namespace kov
