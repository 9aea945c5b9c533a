#include "screen/input/selection_keys.h"

#include <optional>

#include <kov/events.h>
#include <kov/keys.h>
#include <kov/options.h>

#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/selection_groups.h"
#include "fields/validation.h"
#include "menus/choices/option_menu.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/shifting.h"
#include "screen/help/zoom.h"
#include "screen/input/input_loop.h"
#include "screen/input/input_state.h"
#include "screen/input/text_keys.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "screen/mouse/selection.h"
#include "screen/objects/scale.h"

namespace kov {
namespace {

constexpr int list_selection_reason = K_OTHER | K_EXTEND_LAST;

bool is_list_box(const element_rec& element) { return element.field->widget_kind == WidgetKind::list_box; }
bool is_check_list(const element_rec& element) { return is_list_box(element) && fld_is_check_member(element); }
bool is_radio_list(const element_rec& element) { return is_list_box(element) && fld_is_radio_member(element); }

KeyResult validated(int reason) {
    return val_current_occurrence(reason) == 0 ? KeyResult::handled : KeyResult::consumed;
}

// A key is a whole gesture. False when the validation functions that it ran took the cursor away.
bool select_entry(element_rec& element, SelectStep how) {
    const CursorWatch watch;
    mouse_select(element, {SelectStep::anchor, how, SelectStep::redisplay, SelectStep::finish});
    return watch.element() != nullptr;
}

bool change_selection(int key) {
    const ZoomedFieldScope zoomed;
    element_rec* element = scr_current_element();
    if (!element) return false;
    const int field_number = element->field_number;
    if (!is_check_list(*element)) {
        fld_group_toggle(field_number, 0);
        return true;
    }
    const SelectStep how = key == EXT ? SelectStep::extend : key_select_mode() ? SelectStep::toggle : SelectStep::only;
    return select_entry(*element, how) && (!display_hook || val_grid_member(field_number, list_selection_reason) == 0);
}

bool stays_after_selection(const element_rec& element) {
    const group_rec* group = element.field->group;
    return group ? !group->flags.has(GroupFlag::auto_tab) : element.bits.has(ElementBit::no_auto_tab);
}

KeyResult select_key(const element_rec& element, int& key) {
    const bool check_list = is_check_list(element);
    if (key == EXT && !check_list) return KeyResult::refused;

    const CursorWatch watch;
    if (!change_selection(key)) return KeyResult::consumed;
    // Under a presentation interface the selection engine has validated a list's entries, and that is final.
    const bool validates = !check_list || !display_hook;
    if (validates && val_current_occurrence(check_list ? list_selection_reason : K_OTHER) != 0) {
        return KeyResult::consumed;
    }
    if (!watch.element() || stays_after_selection(*watch.element())) return KeyResult::handled;

    if (key_is_character(key)) key = NL;
    return inp_field_forward(key, false);
}

// Runs the entry processing of the occurrence that a key has reached. Null when the cursor did not stay there.
element_rec* enter_new_entry() {
    const CursorWatch watch;
    return inp_sync_field_entry(current_screen->handle, false) == SyncResult::synchronised ? watch.element() : nullptr;
}

KeyResult extend_key(const element_rec& element, int key) {
    if (!is_check_list(element)) return KeyResult::unhandled;

    const CursorWatch watch;
    const bool by_row = key == EXTD || key == EXTU;
    if (!(by_row ? inp_arrow_vertical(key, inp_key_search_flags(key)) : inp_occurrence_motion(key))) {
        return KeyResult::refused;
    }
    element_rec* reached = watch.screen() ? enter_new_entry() : nullptr;
    if (!reached || !select_entry(*reached, SelectStep::extend)) return KeyResult::consumed;
    return validated(list_selection_reason);
}

// The selection follows the cursor through a list.
KeyResult list_arrow_key(const element_rec& element, int key) {
    const bool single = is_radio_list(element);
    if (!single && (!is_check_list(element) || key_select_mode())) return KeyResult::unhandled;

    const CursorWatch watch;
    const field_rec* field = element.field;
    const int occurrence = fld_occurrence_of_element(element);
    const bool moved = inp_arrow_vertical(key, inp_key_search_flags(key));
    element_rec* reached = watch.screen() ? scr_current_element() : nullptr;
    if (!moved || !reached || reached->field != field || fld_occurrence_of_element(*reached) == occurrence) {
        return KeyResult::handled;
    }

    reached = enter_new_entry();
    if (!reached) return KeyResult::consumed;
    if (single) {
        fld_group_toggle(reached->field_number, 0);
        return validated(K_ARROW);
    }
    if (!select_entry(*reached, SelectStep::only)) return KeyResult::consumed;
    return display_hook ? KeyResult::handled : validated(list_selection_reason);
}

KeyResult deselect_key(const element_rec& element) {
    const group_rec* group = element.field->group;
    if (group && group->flags.has(GroupFlag::single_choice) && !group->flags.has(GroupFlag::no_default)) {
        return KeyResult::refused;
    }
    if (!element.bits.has(ElementBit::selected) || fld_group_toggle(element.field_number, 0) < 0) {
        return KeyResult::handled;
    }
    return validated(K_OTHER);
}

// The keys that lower and raise a scale by one and by a step.
struct ScaleKeys {
    int less;
    int more;
    int step_less;
    int step_more;
};
constexpr ScaleKeys horizontal_scale_keys{LARR, RARR, LSHF, RSHF};
constexpr ScaleKeys vertical_scale_keys{DARR, UARR, SPGU, SPGD};

std::optional<int64_t> scale_value_for(const element_rec& element, int key) {
    field_rec& field = *element.field;
    const ScaleKeys keys =
        field.widget_kind == WidgetKind::vertical_scale ? vertical_scale_keys : horizontal_scale_keys;
    const int64_t value = scr_scale_value(element);
    if (key == keys.less) return value - 1;
    if (key == keys.more) return value + 1;
    if (key == keys.step_less) return value - scr_scale_step(field);
    if (key == keys.step_more) return value + scr_scale_step(field);
    if (key == BOLN) return scr_scale_minimum(field);
    if (key == EOLN) return scr_scale_maximum(field);
    return std::nullopt;
}

}  // namespace

KeyResult inp_list_field_key(int& key) {
    const element_rec& element = *scr_current_element();
    switch (key) {
        case ' ': return option(KOV5_COMPATIBLE) == 1 ? inp_field_forward(key, false) : select_key(element, key);
        case NL:
        case EXT:
        case ACTIVATE: return select_key(element, key);
        case EXTD:
        case EXTU:
        case EXTPU:
        case EXTPD:
        case EXTFB:
        case EXTFE: return extend_key(element, key);
        case DARR:
        case UARR: return list_arrow_key(element, key);
        case LARR:
        case RARR:
            if (is_list_box(element) && inp_is_shiftable(*element.field)) return KeyResult::unhandled;
            return inp_field_forward(key, false);
        case BKSP:
        case TAB: return inp_field_forward(key, false);
        case FERA: return deselect_key(element);
        default: return KeyResult::unhandled;
    }
}

KeyResult inp_scale_field_key(int& key) {
    element_rec& element = *scr_current_element();
    if (const std::optional<int64_t> value = scale_value_for(element, key)) {
        if (inp_entered_is_protected(Protection::entry)) return KeyResult::refused;
        scr_scale_set_value(element, *value);
        return KeyResult::handled;
    }
    switch (key) {
        case HELP:
        case FHLP:
        case CSHLP:
        case HARD_HELP: return inp_help_field_key(key);
        case TAB:
        case NL: return inp_field_forward(key, true);
        case FERA:
            if (inp_entered_is_protected(Protection::clearing)) return KeyResult::refused;
            fld_store_current_field(false);
            return KeyResult::handled;
        default:
            // Nothing can be typed here, so a character serves as an accelerator.
            if (key != 0 && key_is_character(key)) key = key_join_modifiers({key, KeyModifier::alt});
            return KeyResult::unhandled;
    }
}

KeyResult inp_option_field_key(int& key) {
    const CursorWatch watch;
    if (const int answer = menu_opt_key(key)) return static_cast<KeyResult>(answer);
    return watch.element() ? inp_text_field_key(key) : KeyResult::consumed;
}

}  // namespace kov
