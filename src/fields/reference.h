// References: how every data call names its target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/display_attribute.h"
#include "objects/element_bits.h"

namespace kov {

class kpl_var_rec;
struct PropAddress;
struct calc_ref_rec;
struct element_rec;
struct field_rec;
struct group_rec;
struct object_rec;
struct screen_rec;

enum class RefKind : std::uint8_t {
    none,
    field,     // an occurrence of a field, shown or not, on a screen or in a local data block
    group,     // occurrence n is the number of the group's n-th selected item
    variable,  // a KPL variable or an "@" variable
    constant,  // read-only
    property,
};

// Names an occurrence of a target. It holds no data and owns nothing: copy it freely, every read sees the target as it
// is at that moment. It is valid for as long as the target exists, so resolve again after running application code.
struct reference_rec {
    bool is_field() const { return kind == RefKind::field; }
    bool is_word_wrapped() const;
    bool is_right_justified() const;
    // A non-display field. Copies of its value are to be wiped after use.
    bool is_secret() const;
    // True for a[] and a[2..5]: a write goes to all of these occurrences.
    bool names_several() const { return last_occurrence > occurrence; }
    // The screen of a field or group, else null.
    screen_rec* screen() const;
    // For a field: the element that shows the occurrence, or the first element when none does. Else null.
    element_rec* element() const;

    RefKind kind = RefKind::none;
    int length = 0;           // the most characters that an occurrence holds
    int occurrence = 1;       // from 1
    int last_occurrence = 0;  // of a range
    bool whole = false;       // no occurrence or element was named, so it may stand for all of an array

    int substring_start = 0;   // from 1; when set, reads give only this part and writes change only it
    int substring_length = 0;  // negative: to the end

    field_rec* field = nullptr;
    group_rec* group = nullptr;
    kpl_var_rec* variable = nullptr;
    std::int32_t constant = 0;
    struct Property {
        int object_id = 0;
        int item = 0;
        int id = 0;
        int index = 0;
    } property{};

    // When set, writes are formatted as for the target but go to this text, padded or cut to `length`.
    std::string* slot = nullptr;
};

// Resolving. None of these shows a message. Occurrence 0 means the one that the element shows (for a name: the first
// element); `element` counts an array's onscreen elements from 1. Nothing results when either is out of range.

// A name is a KPL local or module variable, a field or group of the current screen, a KPL global, an entry of an
// active local data block or a constant, in that order. Any other reference text ("a[2]", "s!a", "a->p") is parsed.
std::optional<reference_rec> ref_resolve(std::string_view name, int element = 0, int occurrence = 0);
// A field of the current screen.
std::optional<reference_rec> ref_resolve(int field_number, int occurrence = 0);

// A field (or, by name, a group) of the given screen and nothing else. Cheap; the current screen plays no part.
std::optional<reference_rec> ref_resolve_on_screen(screen_rec& screen, int field_number, int element = 0,
                                                   int occurrence = 0);
std::optional<reference_rec> ref_resolve_on_screen(screen_rec& screen, std::string_view name, int element = 0,
                                                   int occurrence = 0);

// The occurrence that the element shows.
reference_rec ref_from_element(const element_rec& element);
std::optional<reference_rec> ref_from_field(const field_rec& field, int occurrence = 0);
// A field or a group; nothing for any other object, or for null.
std::optional<reference_rec> ref_from_object(object_rec* object, int occurrence = 0);
reference_rec ref_from_variable(kpl_var_rec& variable);

enum class RefAccess {
    read,   // a substring is applied by ref_get_text
    write,  // a substring is left to the caller; a constant does not resolve
    probe,  // only to learn whether the target exists
};
// Without a subscript, a target of several occurrences is taken at `occurrence` (0: as for ref_resolve).
// Whether a plain name, as calc reads one, that is no variable of the running call stands for a field or group of the
// current screen, a global variable, an entry of a local data block or a constant: what ref_from_parse probes for a
// record that holds only that name, once the caller has found no such variable.
bool ref_name_exists_beyond_call(std::string_view name);

std::optional<reference_rec> ref_from_parse(const calc_ref_rec& parsed, int occurrence = 0,
                                            RefAccess access = RefAccess::read);

// Parses and resolves the reference at the cursor, for the given field and occurrence, and moves the cursor past it.
// A lone "#" is that field; "#+1" is the field after it. To parse without resolving, use calc_eval_reference.
std::optional<reference_rec> ref_parse_text(std::string_view& cursor, int field_number = 0, int occurrence = 0,
                                            RefAccess access = RefAccess::read);

// A copy of `format_source` (or, for null, a reference without formats) whose writes go to `slot`.
reference_rec ref_into_slot(const reference_rec* format_source, std::string& slot, int width);

// Compares without regard to directories and the default extension.
bool ref_screen_is_named(const screen_rec& screen, std::string_view name);
// The position in the window stack (the base form is 0) of the topmost open screen of that name, or -1.
int ref_find_window_by_name(std::string_view name);

// The value that a property reference stands at.
PropAddress ref_property_address(const reference_rec& reference);

// Walking.

// Points the reference at one occurrence. False, leaving it alone, when the target has no such occurrence.
bool ref_seek_occurrence(reference_rec& reference, int occurrence);
int ref_max_occurrences(const reference_rec& reference);
// The last occurrence that holds data; 0 when none does.
int ref_num_occurrences(const reference_rec& reference);

// Reading.

// The text of the occurrence. A field's text comes without mask literals and without the blanks that its justification
// adds. The occurrences of a word-wrapped field are its lines, but a `whole` reference gives all its text.
std::string ref_get_text(const reference_rec& reference);
// All the text of a word-wrapped field; for anything else, ref_get_text.
std::string ref_get_whole_text(const reference_rec& reference);
// The texts of all occurrences up to the last that holds data.
std::vector<std::string> ref_get_all_texts(const reference_rec& reference);
// The value without its amount formatting; 0 when it is no number.
double ref_to_double(const reference_rec& reference);
bool ref_is_yes(const reference_rec& reference);
bool ref_is_no(const reference_rec& reference);

// An occurrence of a field as it is stored, for code that edits it position by position or moves it with its state.
struct OccurrenceData {
    std::string text;  // `length` characters, without mask literals
    ElementBits bits;
    DisplayAttribute own_attribute = 0;
};
// For a field reference. An occurrence that was never written comes back blank.
OccurrenceData ref_fetch(const reference_rec& reference);
// Stores all three parts as they are given, apart from the case edit, after telling the display and the data-change
// hook. The field's local-data-block entry gets the text too. 0, or -1 when it cannot be stored.
int ref_commit(const reference_rec& reference, OccurrenceData data);

}  // namespace kov
