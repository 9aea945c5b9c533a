#include "screen/input/text_editing.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/options.h>

#include "fields/char_filter.h"
#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "menus/wrap/wrap.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/shifting.h"
#include "screen/input/input_state.h"
#include "screen/input/text_keys.h"
#include "screen/keys/key_reader.h"
#include "screen/objects/field_text.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

bool is_right_justified(const element_rec& element) { return element.bits.has(ElementBit::right_justified); }

int last_position(const element_rec& element) { return fld_onscreen_length(*element.field) - 1; }

// The nearest position from `position` on that takes a character.
std::optional<int> input_position(const element_rec& element, int position, int step) {
    for (; position >= 0 && position <= last_position(element); position += step) {
        if (!val_mask_check_char(element, position)) return position;
    }
    return std::nullopt;
}

void store_edited(const element_rec& element, OccurrenceData data) {
    data.bits.set(ElementBit::modified);
    data.bits.clear(ElementBit::validated);
    ref_commit(ref_from_element(element), std::move(data));
}

// The first edit of a fresh field replaces its contents. A presentation interface shows them as selected, and so
// has deleted them already.
void empty_fresh_field(element_rec& element) {
    if (element.field->items.has(ItemCode::null_edit)) {
        fld_put_ref(ref_from_element(element), " ");
    } else if (!display_hook) {
        const CursorWatch watch;
        const int position = inp_value_offset(*element.field);
        inp_reset_cursor_offset(element);
        fld_store_current_field(true);
        if (watch.element()) inp_set_cursor_offset(*watch.element(), position);
    }
}

// What deleting the selection that the presentation interface shows would leave.
struct SelectionCut {
    std::string text;      // the element's text without the selected characters
    int cursor = 0;        // where the cursor then stands
    bool removes = false;  // false when only mask literals are selected
};

// Takes the characters `from` up to `to` out of an element's text and closes it up around its literals. Answers how
// many there were.
size_t remove_characters(const element_rec& element, std::string& text, size_t from, size_t to) {
    std::vector<size_t> slots;
    std::string kept;
    for (size_t position = 0; position < text.size(); ++position) {
        if (val_mask_check_char(element, static_cast<int>(position))) continue;
        slots.push_back(position);
        if (position < from || position >= to) kept += text[position];
    }
    const size_t removed = slots.size() - kept.size();
    kept.insert(is_right_justified(element) ? 0 : kept.size(), removed, ' ');
    for (size_t slot = 0; slot < slots.size(); ++slot) text[slots[slot]] = kept[slot];
    return removed;
}

// The characters [start, start + length) of the element's text as the interface shows it, padding included, taken out;
// only the data among them can be.
std::optional<SelectionCut> cut_of(const element_rec& element, int start, int length) {
    if (length <= 0 || start < 0) return std::nullopt;
    const bool right = is_right_justified(element);
    SelectionCut cut{element.data};
    const size_t shown = val_unjustify(cut.text, right).size();
    const size_t data_from = right ? cut.text.size() - shown : 0;
    const size_t from = std::max(static_cast<size_t>(start), data_from);
    const size_t to = std::min(static_cast<size_t>(start) + static_cast<size_t>(length), data_from + shown);
    if (from >= to) return std::nullopt;

    cut.removes = remove_characters(element, cut.text, from, to) > 0;
    const int edge = static_cast<int>(right ? to - 1 : from);
    cut.cursor = input_position(element, edge, right ? -1 : 1).value_or(edge);
    return cut;
}

std::optional<SelectionCut> selection_cut(const element_rec& element) {
    int start = 0;
    const int length = send_notice(PX_EV_EDIT_SELECTION_LENGTH, element.field_number, &start);
    return cut_of(element, start, length);
}

void make_cut(element_rec& element, const SelectionCut& cut) {
    const CursorWatch watch;
    if (cut.removes) {
        OccurrenceData data = ref_fetch(ref_from_element(element));
        data.text = val_mask_strip_ref(*element.field, cut.text);
        store_edited(element, std::move(data));
    }
    if (element_rec* edited = watch.element()) {
        sm_off_gofield(edited->field_number, cut.cursor);
        send_notice(PX_EV_EDIT_CLEAR_SELECTION, 0, edited);
    }
}

// One character on its way into the current field. The element is found again after every step that tells the
// transaction manager of a change.
class Typing {
public:
    // At the cursor, or at `cursor` where the deletion of a selection will leave it.
    Typing(const element_rec& element, bool inserting, std::optional<int> cursor = std::nullopt)
        : inserting_(inserting), right_(is_right_justified(element)) {
        const bool single_character = element.bits.char_edit() == CharEdit::yes_no;
        position_ = single_character ? (right_ ? last_position(element) : 0)
                                     : cursor.value_or(inp_value_offset(*element.field));
        next_ = input_position(element, position_ + 1, 1);
    }

    // How the field answers a key that it refuses when its text is `text`, or nothing when it takes the key. The
    // character check has explained a refusal of its own.
    std::optional<KeyResult> refusal(element_rec& element, std::string_view text, int key) const {
        const Verdict verdict = judge(element, text, key);
        return verdict.refused ? verdict.answer : std::nullopt;
    }

    KeyResult type(int& key) {
        element_rec& element = *watch_.element();
        const Verdict verdict = judge(element, element.data, key);
        if (verdict.answer) return *verdict.answer;

        inp_end_field_entry_state();
        const char character = verdict.character;
        if (element.bits.has(ElementBit::word_wrap)) return scrl_wrap_type_char(character, verdict.fresh);

        if (verdict.fresh) empty_fresh_field(element);
        if (watch_.element() && !make_room(*watch_.element())) return KeyResult::refused;
        if (watch_.element()) put(*watch_.element(), character);
        return watch_.element() ? advance(*watch_.element(), key) : KeyResult::consumed;
    }

private:
    // What a key does to the text: it puts a character in, or it is answered without a change.
    struct Verdict {
        std::optional<KeyResult> answer;
        bool refused = false;
        char character = 0;
        bool fresh = false;
    };

    Verdict judge(element_rec& element, std::string_view text, int key) const {
        if (position_ > last_position(element) || val_mask_check_char(element, position_)) {
            return {KeyResult::refused, true};
        }
        if (retypes_passed_literal(element, text, key)) return {KeyResult::handled, false};

        const bool fresh = inp_field_entry_check(element);
        const int character = val_check_char_at(key, fresh, {text, position_, inserting_});
        if (character == 0) return {option(CHAR_VAL_OPT) != 0 ? KeyResult::handled : KeyResult::refused, true};
        if (is_stuck_at_end(element, text)) return {KeyResult::refused, true};
        return {std::nullopt, false, static_cast<char>(character), fresh};
    }

    // A value typed with its punctuation, "(503) 555-0199", retypes the literals that the cursor has just passed over:
    // such a character steps over its literal and changes nothing. A blank, which a position of the mask takes, does so
    // only while nothing has been typed from the cursor on; elsewhere it blanks the position.
    bool retypes_passed_literal(const element_rec& element, std::string_view text, int key) const {
        if (right_ || element.bits.char_edit() != CharEdit::edit_mask) return false;
        const char typed = static_cast<char>(key);
        bool passed = false;
        for (int at = position_ - 1; !passed && at >= 0 && val_mask_check_char(element, at); --at) {
            passed = text[static_cast<size_t>(at)] == typed;
        }
        if (!passed) return false;
        const field_rec& field = *element.field;
        if (typed != ' ' && !val_mask_slot_takes(val_mask_slot(field, position_), typed)) return true;
        for (size_t at = static_cast<size_t>(position_); at < text.size(); ++at) {
            if (val_mask_slot(field, static_cast<int>(at)) != 0 && text[at] != ' ') return false;
        }
        return true;
    }

    bool is_stuck_at_end(const element_rec& element, std::string_view text) const {
        return option(IN_ENDCHAR) != 0 && !next_ && !right_ && element.bits.has(ElementBit::no_auto_tab) &&
               text[static_cast<size_t>(position_)] != ' ';
    }

    // A right-justified field grows to the left from its last position, in overtype mode too.
    bool make_room(const element_rec& element) const {
        if (!inserting_ && (!right_ || next_)) return true;
        reference_rec reference = ref_from_element(element);
        return inp_open_at_cursor(reference, true) >= 0 || !inserting_ || option(IN_ENDCHAR) == 0;
    }

    void put(element_rec& element, char character) const {
        OccurrenceData data = ref_fetch(ref_from_element(element));
        const auto index = static_cast<size_t>(val_mask_cursor_offset(element, position_));
        if (index >= data.text.size() || data.text[index] == character) return;

        send_notice(PX_EV_FIELD_TEXT, 0, {.element = &element, .from = position_, .to = position_});
        call_database_hook(DatabaseEvent::typing, 0, 0, 0, data.text.c_str());
        data.text[index] = character;
        if (watch_.element()) store_edited(*watch_.element(), std::move(data));
    }

    KeyResult advance(const element_rec& element, int& key) const {
        if (next_) {
            if (!inserting_ || !right_) sm_off_gofield(element.field_number, *next_);
            return KeyResult::handled;
        }
        reference_rec reference = ref_from_element(element);
        const bool stays =
            element.bits.has(ElementBit::no_auto_tab) || (right_ && inp_open_at_cursor(reference, false) == 0);
        return stays ? KeyResult::handled : inp_field_forward(key, true);
    }

    const CursorWatch watch_;
    const bool inserting_;
    const bool right_;
    int position_;
    std::optional<int> next_;  // the input position after it
};

// In insert mode the caret of a right-justified field is shown after the character at the cursor, where typing
// puts the next one. Backspace takes that character and delete the one after the caret; the text before it closes up,
// and the caret stays between the same characters. After the last character delete has nothing to take.
KeyResult delete_beside_caret(element_rec& element, bool backspace) {
    const int position = inp_value_offset(*element.field);
    const std::optional<int> target =
        backspace ? input_position(element, position, -1) : input_position(element, position + 1, 1);
    if (!target) return KeyResult::handled;
    inp_set_cursor_offset(element, *target);
    const CursorWatch watch;
    inp_delete_at_cursor(element);
    if (watch.element()) inp_set_cursor_offset(*watch.element(), backspace ? position : *target);
    return KeyResult::handled;
}

KeyResult delete_at_cursor(element_rec& element, bool backspace) {
    const bool right = is_right_justified(element);
    if (right && inp_insert_mode()) return delete_beside_caret(element, backspace);
    const int last = last_position(element);
    int position = inp_value_offset(*element.field);

    // The overtype cursor stands on the character that typing would replace, in a right-justified field as in any:
    // delete takes that one and backspace the one before it.
    if (backspace) {
        const std::optional<int> previous = input_position(element, position - 1, -1);
        if (!previous) return KeyResult::handled;
        position = *previous;
        inp_set_cursor_offset(element, position);
    }
    if (val_mask_check_char(element, position)) return KeyResult::refused;

    const CursorWatch watch;
    inp_delete_at_cursor(element);
    if (right && watch.element()) {
        const int onward = position + 1;
        const std::optional<int> target = backspace ? input_position(*watch.element(), onward, 1) : onward;
        if (target && *target <= last) inp_set_cursor_offset(*watch.element(), *target);
    }
    return KeyResult::handled;
}

}  // namespace

SelectionDeletion inp_delete_selection(element_rec& element) {
    const std::optional<SelectionCut> cut = selection_cut(element);
    if (!cut) return SelectionDeletion::no_selection;
    make_cut(element, *cut);
    return cut->removes ? SelectionDeletion::deleted : SelectionDeletion::only_literals;
}

KeyResult inp_enter_character(int& key) {
    const CursorWatch watch;
    const std::optional<SelectionCut> cut = selection_cut(*watch.element());
    if (cut) {
        // A key that the field refuses leaves it as it was, with its selection, for the user to type another: it is
        // judged where the selection's deletion would leave the cursor, and only a key taken deletes the selection.
        if (!cut->removes) {
            // A selection of literals alone takes no key; it goes, so that the next key is typed at the cursor.
            send_notice(PX_EV_EDIT_CLEAR_SELECTION, 0, watch.element());
            return KeyResult::refused;
        }
        const Typing replacing(*watch.element(), true, cut->cursor);
        if (const std::optional<KeyResult> refused = replacing.refusal(*watch.element(), cut->text, key)) {
            return *refused;
        }
        make_cut(*watch.element(), *cut);
    }
    // A selection over several occurrences is judged so by the interface, which deletes it.
    if (watch.element()) {
        switch (send_notice(PX_EV_EDIT_DELETE, key, watch.element())) {
            case selection_took_key: return KeyResult::handled;
            case selection_kept_refusing_key: return KeyResult::refused;
            case selection_kept_explaining_key: return KeyResult::handled;
            default: break;
        }
    }
    if (!watch.element()) return KeyResult::consumed;
    return Typing(*watch.element(), inp_insert_mode() || (cut && cut->removes)).type(key);
}

std::optional<KeyResult> inp_paste_refusal(element_rec& element, std::string_view characters) {
    // A blank that a mask takes would blank the selection out, but a paste of words the field refuses is no blanking.
    std::string judged(characters);
    if (judged.find_first_not_of(' ') != std::string::npos) std::erase(judged, ' ');
    const std::optional<SelectionCut> cut = selection_cut(element);
    if (!cut || !cut->removes || judged.empty()) return std::nullopt;
    const Typing replacing(element, true, cut->cursor);
    const auto refusal_of = [&](char character) {
        return replacing.refusal(element, cut->text, static_cast<unsigned char>(character));
    };
    {
        // Judged quietly: a paste of which something is taken explains its refusals as it is typed.
        const ScopedValue quietly(options[CHAR_VAL_OPT], 0);
        if (!std::ranges::all_of(judged, [&](char c) { return refusal_of(c).has_value(); })) return std::nullopt;
    }
    // One refusal is explained, once.
    return refusal_of(judged.front());
}

std::optional<KeyResult> inp_key_refusal_from(element_rec& element, int from, int key) {
    const std::optional<SelectionCut> cut = cut_of(element, from, static_cast<int>(element.data.size()) - from);
    const Typing replacing(element, true, cut ? cut->cursor : from);
    return replacing.refusal(element, cut ? std::string_view(cut->text) : std::string_view(element.data), key);
}

KeyResult inp_delete_character(int& key) {
    const CursorWatch watch;
    if (inp_field_entry_check(*watch.element())) empty_fresh_field(*watch.element());
    inp_end_field_entry_state();
    if (!watch.element()) return KeyResult::consumed;

    const SelectionDeletion selection = inp_delete_selection(*watch.element());
    if (selection == SelectionDeletion::only_literals) return KeyResult::refused;
    const bool done = (watch.element() && send_notice(PX_EV_EDIT_DELETE, key, watch.element()) != 0) ||
                      selection == SelectionDeletion::deleted;
    return done || !watch.element() ? KeyResult::handled : delete_at_cursor(*watch.element(), key == BKSP);
}

int inp_data_end_position(const element_rec& element, int position) {
    const std::string& text = element.data;
    const int last = static_cast<int>(text.size()) - 1;
    if (is_right_justified(element)) {
        const size_t first_used = text.find_first_not_of(' ');
        return std::max(position, first_used == std::string::npos ? last : static_cast<int>(first_used) - 1);
    }
    return std::min(position, static_cast<int>(val_unjustify(text, false).size()));
}

void inp_cursor_to_data_end() {
    element_rec& element = *scr_current_element();
    const int position = inp_value_offset(*element.field);
    const int end = inp_data_end_position(element, position);
    if (end != position) inp_set_cursor_offset(element, end);
}

}  // namespace kov
