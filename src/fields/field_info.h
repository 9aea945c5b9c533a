// What can be asked of, and set on, a field.
#pragma once

#include <string_view>

#include "fields/reference.h"

namespace kov {

int fld_occurrence_of_element(const element_rec& element);
// The element that shows an occurrence; null when it is scrolled off or does not exist.
element_rec* fld_shown_element(const field_rec& field, int occurrence);
// The field number of the element that shows an occurrence of a field of the current screen, and `occurrence` becomes
// 0. When it is scrolled off: the first or last element, and `occurrence` stays. 0 when there is no such occurrence.
int fld_element_of_occurrence(int field_number, int& occurrence);
// The occurrences that the field can hold: the maximum, or more while more rows show.
int fld_max_occurrences(const field_rec& field);
// The maximum as the screen or the application set it, which is what the application is told.
int fld_asked_max_occurrences(const field_rec& field);
// The occurrences that have a state of their own, whether they hold data or not. A word-wrapped field has one.
int fld_stored_occurrences(const field_rec& field);

// The characters that an occurrence holds: the full length of a shifting field, and without the mark in front of a
// radio button or check box.
int fld_onscreen_length(const field_rec& field);

// The answer to an FD_ code; -1 when the code or the target has none.
int fld_inquire_ref(const reference_rec& reference, int code);
// The answer to an SC_ code, or -1.
int fld_inquire_screen_value(const screen_rec& screen, int code);

// Changes a setting (an FD_ code) of all elements of a field. After FD_LINE and FD_COLM the caller
// rebuilds the screen if the order of its fields may have changed. 0 or -1.
int fld_fset_field(field_rec& field, int code, int value);
// As fld_fset_field, but FD_ATTR applies to the element and FD_SCATTR to the occurrence.
int fld_fset_ref(const reference_rec& reference, int code, int value);

// The bits of `mask` are taken from `attribute`. An element's attribute stays in its place when the array scrolls; an
// occurrence's goes with the data. 0 or -1.
int fld_set_element_attr(const reference_rec& reference, DisplayAttribute attribute, DisplayAttribute mask = ~0u);
int fld_set_occurrence_attr(const reference_rec& reference, DisplayAttribute attribute, DisplayAttribute mask = ~0u);

struct FieldType {
    int code = 0;               // FT_CHAR ... DT_YESNO
    int precision = 0;          // decimal places
    std::string_view format{};  // of an amount or a date; valid until the field's items change
    bool has_null_text = false;
    bool word_wrapped = false;
};
// The type given to the field, else the one that its formats and character filter imply. Variables are FT_CHAR.
FieldType fld_ftype_ref(const reference_rec& reference);

// The field's system-date format, else its date format; empty when it has neither, or the target is no field.
std::string_view fld_date_format(const reference_rec& reference);
// The field's amount format, or null.
const char* fld_amount_format(const reference_rec& reference);

}  // namespace kov
