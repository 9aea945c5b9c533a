// The tab order of the current screen: which field occurrences can be entered, and which comes next.
// Fields are addressed by index here, which is the field number less one.
#pragma once

#include <cstdint>
#include <optional>

#include "objects/element_bits.h"
#include "runtime/flags.h"

namespace kov {

struct element_rec;
struct field_rec;

// What a search is looking for. The low byte is shared with the group bits of a key's option byte.
enum class Search : uint16_t {
    menu = 0x001,              // menu fields only, unless AUTO_TOGGLE lets the two sorts mix
    any_card_tab = 0x002,      // the tab of a card that is not shown qualifies too
    group_scope = 0x004,       // stay in the current group or list box...
    leave_group = 0x008,       // ...or, together with `group_scope`, get out of it
    by_occurrence = 0x010,     // scrolled-off occurrences qualify; synchronised arrays are walked row by row
    relaxed = 0x020,           // only entry and tab protection together refuse a field
    through_labels = 0x040,    // a dynamic label stands for the field after it
    wrapped_at_start = 0x080,  // word-wrapped arrays are entered at their first line
    within_card = 0x100,       // from a tab card, only what lies on that card qualifies
    hidden_cards = 0x200,      // fields on cards that are not shown qualify
    no_next_items = 0x400,     // NEXTFLD and PREVFLD are not followed
    empty_entries = 0x800,     // empty occurrences of group members and list boxes qualify
};
using SearchFlags = Flags<Search>;

// The group bits of a key's option byte, with `menu` while the current screen is in menu mode.
SearchFlags inp_key_search_flags(int key);
// `menu` while the current screen is in menu mode, else nothing.
SearchFlags inp_mode_search_flags();

enum class Enterable { skip = -1, refused = 0, yes = 1 };

// Occurrence 0 is the one that the element shows. `skip` means the field is no candidate for this request at all.
Enterable inp_field_can_enter(int index, int occurrence, SearchFlags request);
bool inp_can_enter(const element_rec& element, int occurrence = 0, SearchFlags request = {});

// Whether the occurrence has any of the protections, counting a hidden field as protected from tabbing.
bool inp_is_protected(const element_rec& element, Flags<Protection> any, int occurrence = 0);

// Whether the occurrence of a plain field or list box counts as empty. It only ever does under the compatibility
// settings KOV5_COMPATIBLE and PR_KOV5_PROT_EMPTY_LB.
bool inp_occurrence_is_empty(const element_rec& element, int occurrence = 0);

struct FieldPosition {
    int index = 0;
    int occurrence = 0;  // 0 when the element of that index shows it

    int field_number() const { return index + 1; }
    bool operator==(const FieldPosition&) const = default;
};

// Starts a search before the first field, or after the last.
constexpr FieldPosition outside_fields{-1, 0};

enum class Direction { backward = -1, forward = 1 };
enum class SearchReach { whole_screen, one_step };

constexpr int step_of(Direction direction) { return static_cast<int>(direction); }

// The place of an element in a search; `outside_fields` for null.
FieldPosition inp_position_of(const element_rec* element);

// The next position after `start` that can be entered, wrapping round the screen. Changes nothing.
std::optional<FieldPosition> inp_find_field(FieldPosition start, SearchFlags request, Direction direction,
                                            SearchReach reach = SearchReach::whole_screen);
// The same on the way to that field: the screen changes between menu and data-entry mode when the field calls for
// it. The cursor stays where it is.
std::optional<FieldPosition> inp_next_field(FieldPosition start, SearchFlags request, Direction direction,
                                            SearchReach reach = SearchReach::whole_screen);
// That change of mode alone.
void inp_adopt_mode_of(FieldPosition position);

// The occurrences of an array that the cursor can walk through.
int inp_occurrence_extent(const field_rec& field);

}  // namespace kov
