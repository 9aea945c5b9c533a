// The families that read and write values.
#include <charconv>
#include <limits>

#include <kov/fields.h>

#include "fields/amounts.h"
#include "fields/api/targets.h"
#include "fields/dates.h"
#include "fields/put.h"
#include "fields/text_edits.h"
#include "menus/wrap/wrap.h"
#include "objects/field.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov::family {
namespace {

// Callers size their buffers by the target's length, so a word-wrapped field gives one line.
std::string one_text(reference_rec reference) {
    if (reference.is_word_wrapped()) ref_seek_occurrence(reference, reference.occurrence);
    return ref_get_text(reference).substr(0, static_cast<std::size_t>(reference.length));
}

template <typename Integer>
Integer whole_part(const Target& target) {
    const std::string number = target ? val_strip_amount_ref(*target) : std::string();
    Integer value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc::result_out_of_range)
        return value;
    return number.starts_with('-') ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();
}

int copy_out(std::string_view text, char* buffer, std::size_t size) {
    return static_cast<int>(copy_text({buffer, size}, text));
}

int ww_length(const Target& target) { return target ? fld_ww_length_ref(*target) : -1; }

int ww_read(const Target& target, char* buffer, int size, int offset) {
    const auto text = target && buffer && size > 0 ? fld_ww_read_ref(*target, offset, size - 1) : std::nullopt;
    return text ? copy_out(*text, buffer, static_cast<std::size_t>(size)) : -1;
}

int ww_write(const Target& target, const char* text, int offset) {
    return target ? fld_ww_write_ref(*target, text_view(text), offset) : -1;
}

int gwrap(const Target& target, char* buffer, int size) {
    if (!target || !target->is_word_wrapped()) return -1;
    return ww_read(target, buffer, size,
                   target->whole ? 0 : scrl_wrap_line_start(target->field->first(), target->occurrence));
}

int pwrap(const Target& target, const char* text) { return target ? fld_ww_replace_ref(*target, text_view(text)) : -1; }

}  // namespace

int getfield(const Target& target, char* buffer) {
    if (!target || !buffer) return -1;
    const std::string text = one_text(*target);
    return copy_out(text, buffer, text.size() + 1);
}

char* fptr(const Target& target) {
    if (!target) return nullptr;
    const std::string text = one_text(*target);
    return text.size() < scratch_buffer_size ? scratch_text(text) : lent_text(text);
}
int dlength(const Target& target) { return target ? static_cast<int>(one_text(*target).size()) : -1; }
int intval(const Target& target) { return whole_part<int>(target); }
long lngval(const Target& target) { return whole_part<long>(target); }
double dblval(const Target& target) { return target ? ref_to_double(*target) : 0; }

char* strip_amt_ptr(const Target& target, const char* text) {
    if (!target) return nullptr;
    return scratch_text(text ? val_strip_amount_ref(*target, text) : val_strip_amount_ref(*target));
}

int fld_is_yes_resolved(const Target& target) { return target && ref_is_yes(*target); }
int fld_is_no_resolved(const Target& target) { return target && ref_is_no(*target); }
int null(const Target& target) { return target ? val_is_null_ref(*target) : -1; }

int putfield(const Target& target, const char* text) { return target ? fld_put_ref(*target, text_view(text)) : -1; }
int ltofield(const Target& target, long value) { return target ? fld_put_ref_int(*target, value) : -1; }

int dtofield(const Target& target, double value, const char* format) {
    return target ? fld_put_ref_double(*target, value, text_view(format)) : -1;
}

int amt_format(const Target& target, const char* text) {
    return target ? fld_put_amount_ref(*target, text_view(text)) : -1;
}

}  // namespace kov::family

using namespace kov;
using namespace kov::family;

int sm_getfield(char* buffer, int field) try { return getfield(by_number(field), buffer); }
KOV_BOUNDARY(-1)
int sm_o_getfield(char* buffer, int field, int occurrence) try {
    return getfield(by_number(field, occurrence), buffer);
}
KOV_BOUNDARY(-1)
int sm_n_getfield(char* buffer, const char* name) try { return getfield(by_name(name), buffer); }
KOV_BOUNDARY(-1)
int sm_e_getfield(char* buffer, const char* name, int element) try {
    return getfield(by_element(name, element), buffer);
}
KOV_BOUNDARY(-1)
int sm_i_getfield(char* buffer, const char* name, int occurrence) try {
    return getfield(by_name(name, occurrence), buffer);
}
KOV_BOUNDARY(-1)

char* sm_fptr(int field) try { return fptr(by_number(field)); }
KOV_BOUNDARY({})
char* sm_o_fptr(int field, int occurrence) try { return fptr(by_number(field, occurrence)); }
KOV_BOUNDARY({})
char* sm_n_fptr(const char* name) try { return fptr(by_name(name)); }
KOV_BOUNDARY({})
char* sm_e_fptr(const char* name, int element) try { return fptr(by_element(name, element)); }
KOV_BOUNDARY({})
char* sm_i_fptr(const char* name, int occurrence) try { return fptr(by_name(name, occurrence)); }
KOV_BOUNDARY({})

int sm_dlength(int field) try { return dlength(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_o_dlength(int field, int occurrence) try { return dlength(by_number(field, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_dlength(const char* name) try { return dlength(by_name(name)); }
KOV_BOUNDARY(-1)
int sm_e_dlength(const char* name, int element) try { return dlength(by_element(name, element)); }
KOV_BOUNDARY(-1)
int sm_i_dlength(const char* name, int occurrence) try { return dlength(by_name(name, occurrence)); }
KOV_BOUNDARY(-1)

int sm_intval(int field) try { return intval(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_o_intval(int field, int occurrence) try { return intval(by_number(field, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_intval(const char* name) try { return intval(by_name(name)); }
KOV_BOUNDARY(-1)
int sm_e_intval(const char* name, int element) try { return intval(by_element(name, element)); }
KOV_BOUNDARY(-1)
int sm_i_intval(const char* name, int occurrence) try { return intval(by_name(name, occurrence)); }
KOV_BOUNDARY(-1)

long sm_lngval(int field) try { return lngval(by_number(field)); }
KOV_BOUNDARY({})
long sm_o_lngval(int field, int occurrence) try { return lngval(by_number(field, occurrence)); }
KOV_BOUNDARY({})
long sm_n_lngval(const char* name) try { return lngval(by_name(name)); }
KOV_BOUNDARY({})
long sm_e_lngval(const char* name, int element) try { return lngval(by_element(name, element)); }
KOV_BOUNDARY({})
long sm_i_lngval(const char* name, int occurrence) try { return lngval(by_name(name, occurrence)); }
KOV_BOUNDARY({})

double sm_dblval(int field) try { return dblval(by_number(field)); }
KOV_BOUNDARY({})
double sm_o_dblval(int field, int occurrence) try { return dblval(by_number(field, occurrence)); }
KOV_BOUNDARY({})
double sm_n_dblval(const char* name) try { return dblval(by_name(name)); }
KOV_BOUNDARY({})
double sm_e_dblval(const char* name, int element) try { return dblval(by_element(name, element)); }
KOV_BOUNDARY({})
double sm_i_dblval(const char* name, int occurrence) try { return dblval(by_name(name, occurrence)); }
KOV_BOUNDARY({})

char* sm_strip_amt_ptr(int field, const char* text) try { return strip_amt_ptr(by_number(field), text); }
KOV_BOUNDARY({})
char* sm_o_strip_amt_ptr(int field, int occurrence, const char* text) try {
    return strip_amt_ptr(by_number(field, occurrence), text);
}
KOV_BOUNDARY({})
char* sm_n_strip_amt_ptr(const char* name, const char* text) try { return strip_amt_ptr(by_name(name), text); }
KOV_BOUNDARY({})
char* sm_e_strip_amt_ptr(const char* name, int element, const char* text) try {
    return strip_amt_ptr(by_element(name, element), text);
}
KOV_BOUNDARY({})
char* sm_i_strip_amt_ptr(const char* name, int occurrence, const char* text) try {
    return strip_amt_ptr(by_name(name, occurrence), text);
}
KOV_BOUNDARY({})

int sm_is_yes(int field) try { return fld_is_yes_resolved(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_o_is_yes(int field, int occurrence) try { return fld_is_yes_resolved(by_number(field, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_is_yes(const char* name) try { return fld_is_yes_resolved(by_name(name)); }
KOV_BOUNDARY(-1)
int sm_e_is_yes(const char* name, int element) try { return fld_is_yes_resolved(by_element(name, element)); }
KOV_BOUNDARY(-1)
int sm_i_is_yes(const char* name, int occurrence) try { return fld_is_yes_resolved(by_name(name, occurrence)); }
KOV_BOUNDARY(-1)

int sm_is_no(int field) try { return fld_is_no_resolved(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_o_is_no(int field, int occurrence) try { return fld_is_no_resolved(by_number(field, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_is_no(const char* name) try { return fld_is_no_resolved(by_name(name)); }
KOV_BOUNDARY(-1)
int sm_e_is_no(const char* name, int element) try { return fld_is_no_resolved(by_element(name, element)); }
KOV_BOUNDARY(-1)
int sm_i_is_no(const char* name, int occurrence) try { return fld_is_no_resolved(by_name(name, occurrence)); }
KOV_BOUNDARY(-1)

int sm_null(int field) try { return null(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_o_null(int field, int occurrence) try { return null(by_number(field, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_null(const char* name) try { return null(by_name(name)); }
KOV_BOUNDARY(-1)
int sm_e_null(const char* name, int element) try { return null(by_element(name, element)); }
KOV_BOUNDARY(-1)
int sm_i_null(const char* name, int occurrence) try { return null(by_name(name, occurrence)); }
KOV_BOUNDARY(-1)

int sm_putfield(int field, const char* text) try { return putfield(by_number(field), text); }
KOV_BOUNDARY(-1)
int sm_o_putfield(int field, int occurrence, const char* text) try {
    return putfield(by_number(field, occurrence), text);
}
KOV_BOUNDARY(-1)
int sm_n_putfield(const char* name, const char* text) try { return putfield(by_name(name), text); }
KOV_BOUNDARY(-1)
int sm_e_putfield(const char* name, int element, const char* text) try {
    return putfield(by_element(name, element), text);
}
KOV_BOUNDARY(-1)
int sm_i_putfield(const char* name, int occurrence, const char* text) try {
    return putfield(by_name(name, occurrence), text);
}
KOV_BOUNDARY(-1)

int sm_itofield(int field, int value) try { return ltofield(by_number(field), value); }
KOV_BOUNDARY(-1)
int sm_o_itofield(int field, int occurrence, int value) try { return ltofield(by_number(field, occurrence), value); }
KOV_BOUNDARY(-1)
int sm_n_itofield(const char* name, int value) try { return ltofield(by_name(name), value); }
KOV_BOUNDARY(-1)
int sm_e_itofield(const char* name, int element, int value) try { return ltofield(by_element(name, element), value); }
KOV_BOUNDARY(-1)
int sm_i_itofield(const char* name, int occurrence, int value) try {
    return ltofield(by_name(name, occurrence), value);
}
KOV_BOUNDARY(-1)

int sm_ltofield(int field, long value) try { return ltofield(by_number(field), value); }
KOV_BOUNDARY(-1)
int sm_o_ltofield(int field, int occurrence, long value) try { return ltofield(by_number(field, occurrence), value); }
KOV_BOUNDARY(-1)
int sm_n_ltofield(const char* name, long value) try { return ltofield(by_name(name), value); }
KOV_BOUNDARY(-1)
int sm_e_ltofield(const char* name, int element, long value) try { return ltofield(by_element(name, element), value); }
KOV_BOUNDARY(-1)
int sm_i_ltofield(const char* name, int occurrence, long value) try {
    return ltofield(by_name(name, occurrence), value);
}
KOV_BOUNDARY(-1)

int sm_dtofield(int field, double value, const char* format) try { return dtofield(by_number(field), value, format); }
KOV_BOUNDARY(-1)
int sm_o_dtofield(int field, int occurrence, double value, const char* format) try {
    return dtofield(by_number(field, occurrence), value, format);
}
KOV_BOUNDARY(-1)
int sm_n_dtofield(const char* name, double value, const char* format) try {
    return dtofield(by_name(name), value, format);
}
KOV_BOUNDARY(-1)
int sm_e_dtofield(const char* name, int element, double value, const char* format) try {
    return dtofield(by_element(name, element), value, format);
}
KOV_BOUNDARY(-1)
int sm_i_dtofield(const char* name, int occurrence, double value, const char* format) try {
    return dtofield(by_name(name, occurrence), value, format);
}
KOV_BOUNDARY(-1)

int sm_amt_format(int field, const char* text) try { return amt_format(by_number(field), text); }
KOV_BOUNDARY(-1)
int sm_o_amt_format(int field, int occurrence, const char* text) try {
    return amt_format(by_number(field, occurrence), text);
}
KOV_BOUNDARY(-1)
int sm_n_amt_format(const char* name, const char* text) try { return amt_format(by_name(name), text); }
KOV_BOUNDARY(-1)
int sm_e_amt_format(const char* name, int element, const char* text) try {
    return amt_format(by_element(name, element), text);
}
KOV_BOUNDARY(-1)
int sm_i_amt_format(const char* name, int occurrence, const char* text) try {
    return amt_format(by_name(name, occurrence), text);
}
KOV_BOUNDARY(-1)

int sm_ww_length(int field) try { return ww_length(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_n_ww_length(const char* name) try { return ww_length(by_name(name)); }
KOV_BOUNDARY(-1)

int sm_ww_read(int field, char* buffer, int size, int offset) try {
    return ww_read(by_number(field), buffer, size, offset);
}
KOV_BOUNDARY(-1)
int sm_n_ww_read(const char* name, char* buffer, int size, int offset) try {
    return ww_read(by_name(name), buffer, size, offset);
}
KOV_BOUNDARY(-1)

int sm_ww_write(int field, const char* text, int offset) try { return ww_write(by_number(field), text, offset); }
KOV_BOUNDARY(-1)
int sm_n_ww_write(const char* name, const char* text, int offset) try { return ww_write(by_name(name), text, offset); }
KOV_BOUNDARY(-1)

int sm_gwrap(char* buffer, int field, int size) try { return gwrap(by_number(field), buffer, size); }
KOV_BOUNDARY(-1)
int sm_o_gwrap(char* buffer, int field, int occurrence, int size) try {
    return gwrap(by_number(field, occurrence), buffer, size);
}
KOV_BOUNDARY(-1)
int sm_n_gwrap(char* buffer, const char* name, int size) try { return gwrap(by_name(name), buffer, size); }
KOV_BOUNDARY(-1)

int sm_pwrap(int field, const char* text) try { return pwrap(by_number(field), text); }
KOV_BOUNDARY(-1)
int sm_n_pwrap(const char* name, const char* text) try { return pwrap(by_name(name), text); }
KOV_BOUNDARY(-1)

char* sm_sdtime(const char* format) try { return scratch_text(val_date_format(text_view(format), val_date_now())); }
KOV_BOUNDARY({})

static_assert(sizeof(sm_date_time_rec) == 4 * 4);

char* sm_udtime(const sm_date_time_rec* time, const char* format) try {
    DateTime moment = time ? val_day_number_to_date(time->days) : DateTime{};
    if (moment.year) {
        moment.hour = time->hours;
        moment.minute = time->minutes;
        moment.second = time->seconds;
    }
    const bool is_real = moment.year && val_date_check(moment);
    return scratch_text(is_real ? val_date_format(text_view(format), moment) : std::string());
}
KOV_BOUNDARY({})
