// Finding an item of the current screen by a typed character.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include <kov/cursor.h>
#include <kov/options.h>

#include "fields/edit_mask.h"
#include "fields/reference.h"
#include "menus/menu/character_menus.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/mnemonic.h"
#include "screen/keys/key_codes.h"

namespace kov {
namespace {

SearchFlags request_for(const screen_rec& screen, bool with_alt) {
    SearchFlags request = Search::no_next_items;
    request.set(Search::by_occurrence, option(IN_SEARCH) == 1);
    if (screen.has(ScreenFlag::menu_mode)) return request | Search::menu;
    if (with_alt) return request | SearchFlags{Search::through_labels, Search::any_card_tab};

    const element_rec* current = screen.current_element;
    const bool in_list_box = current && current->field->widget_kind == WidgetKind::list_box;
    return request | (in_list_box ? Search::group_scope : Search::through_labels);
}

bool has_searchable_text(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::single_line_text:
        case WidgetKind::multiline_text:
        case WidgetKind::horizontal_scale:
        case WidgetKind::vertical_scale:
        case WidgetKind::combo_box:
        case WidgetKind::chart:
        case WidgetKind::activex: return false;
        default: return true;
    }
}

class ItemMatcher {
public:
    ItemMatcher(char typed, SearchFlags request)
        : typed_(typed),
          folding_(menu_char_is_open() ? int{OK_UPPER_OR_LOWER} : option(IN_MNUFOLD)),
          in_list_box_(request.has(Search::group_scope)) {}

    bool matches(FieldPosition position) const {
        const element_rec& element = *current_screen->element(position.field_number());
        const WidgetKind kind = element.field->widget_kind;
        if (!has_searchable_text(kind)) return false;

        const std::string text = text_of(element, position.occurrence);
        const int mnemonic = scr_field_text_offset(element, text);
        if (mnemonic >= 0) return is_typed(text[static_cast<size_t>(mnemonic)]);

        const bool found_by_text = kind == WidgetKind::plain || (kind == WidgetKind::list_box && in_list_box_);
        if (mnemonic == mnemonic_absent && !found_by_text) return false;
        const auto first = std::find_if(text.begin(), text.end(), [this](char c) { return counts(c); });
        return first != text.end() && is_typed(*first);
    }

private:
    static std::string text_of(const element_rec& element, int occurrence) {
        if (occurrence == 0) return element.data;
        const std::optional<reference_rec> reference = ref_from_field(*element.field, occurrence);
        return reference ? val_mask_merge_ref(*reference) : std::string();
    }

    bool counts(char c) const {
        if (c == ' ' || (folding_ == OK_UPPER && is_lower(c)) || (folding_ == OK_LOWER && is_upper(c))) return false;
        if (is_digit(typed_)) return !is_punctuation(c);
        return !is_alpha(typed_) || is_alpha(c);
    }

    bool is_typed(char c) const {
        return c == typed_ || ((folding_ & OK_UPPER) != 0 && c == to_upper(typed_)) ||
               ((folding_ & OK_LOWER) != 0 && c == to_lower(typed_));
    }

    char typed_;
    int folding_;
    bool in_list_box_;
};

struct Matches {
    std::optional<FieldPosition> first;
    bool several = false;
};

Matches find_matches(const ItemMatcher& matcher, SearchFlags request) {
    Matches matches;
    std::set<std::pair<int, int>> visited;
    std::optional<FieldPosition> position = inp_position_of(scr_current_element());
    while (!matches.several) {
        position = inp_find_field(*position, request, Direction::forward);
        if (!position || !visited.emplace(position->index, position->occurrence).second) break;
        if (!matcher.matches(*position)) continue;
        matches.several = matches.first.has_value();
        if (!matches.several) matches.first = position;
    }
    return matches;
}

}  // namespace

int scr_field_text_offset(const element_rec& element, std::string_view text) {
    const std::optional<item_rec> item = scr_item_scan(element.field->items, ItemCode::mnemonic);
    if (!item) return mnemonic_absent;
    if (item->byte(0) == inactive_mnemonic) return mnemonic_unplaced;

    const size_t padding = element.bits.has(ElementBit::right_justified) ? text.find_first_not_of(' ') : 0;
    if (padding == std::string_view::npos || padding + item->byte(0) >= text.size()) return mnemonic_unplaced;
    return static_cast<int>(padding + item->byte(0));
}

MenuMatch inp_cua_motion(int key) {
    if (!current_screen) return MenuMatch::none;
    const SplitKey label = key_split_modifiers(key_code_to_label(key));
    const bool with_alt = label.modifiers.has(KeyModifier::alt);
    const int character = with_alt ? label.base : key;
    if (!key_is_character(character)) return MenuMatch::none;

    const SearchFlags request = request_for(*current_screen, with_alt);
    const Matches matches = find_matches(ItemMatcher(static_cast<char>(character), request), request);
    if (!matches.first) return MenuMatch::none;

    // A label stands for the field after it.
    const SearchFlags entering = request.without({Search::through_labels, Search::no_next_items});
    const bool enterable =
        inp_field_can_enter(matches.first->index, matches.first->occurrence, entering) == Enterable::yes;
    const std::optional<FieldPosition> target =
        enterable ? matches.first : inp_find_field(*matches.first, entering, Direction::forward);
    if (!target) return MenuMatch::none;

    inp_adopt_mode_of(*target);
    sm_o_gofield(target->field_number(), target->occurrence);
    return enterable && !matches.several && target->occurrence == 0 ? MenuMatch::single : MenuMatch::moved;
}

}  // namespace kov
