/* Reading, writing and validating fields and variables.
 *
 * A family names its target in five ways: by field number (sm_), field number and occurrence (sm_o_), name (sm_n_),
 * name and onscreen element (sm_e_), name and occurrence (sm_i_). A name may be any reference that KPL can write.
 * Occurrence 0 is the one that the element shows. Unless something else is said, a target that does not exist gives
 * -1 and changes nothing, and success gives 0. A text that is answered stays valid for ten more such calls. */
#pragma once

#include <kov/api.h>
#include <kov/events.h>

enum {
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/fields.def>
#undef KOV_CONSTANT
};

/* Copies the text, without padding and mask literals, into a buffer longer than the field. Answers its length. */
KOV_API int sm_getfield(char* buffer, int field);
KOV_API int sm_o_getfield(char* buffer, int field, int occurrence);
KOV_API int sm_n_getfield(char* buffer, const char* name);
KOV_API int sm_e_getfield(char* buffer, const char* name, int element);
KOV_API int sm_i_getfield(char* buffer, const char* name, int occurrence);

/* The same text; null when there is no such target. */
KOV_API char* sm_fptr(int field);
KOV_API char* sm_o_fptr(int field, int occurrence);
KOV_API char* sm_n_fptr(const char* name);
KOV_API char* sm_e_fptr(const char* name, int element);
KOV_API char* sm_i_fptr(const char* name, int occurrence);

/* Its length. */
KOV_API int sm_dlength(int field);
KOV_API int sm_o_dlength(int field, int occurrence);
KOV_API int sm_n_dlength(const char* name);
KOV_API int sm_e_dlength(const char* name, int element);
KOV_API int sm_i_dlength(const char* name, int occurrence);

/* The value without amount formatting; 0 when there is no number or no target. Integers lose their fraction. */
KOV_API int sm_intval(int field);
KOV_API int sm_o_intval(int field, int occurrence);
KOV_API int sm_n_intval(const char* name);
KOV_API int sm_e_intval(const char* name, int element);
KOV_API int sm_i_intval(const char* name, int occurrence);
KOV_API long sm_lngval(int field);
KOV_API long sm_o_lngval(int field, int occurrence);
KOV_API long sm_n_lngval(const char* name);
KOV_API long sm_e_lngval(const char* name, int element);
KOV_API long sm_i_lngval(const char* name, int occurrence);
KOV_API double sm_dblval(int field);
KOV_API double sm_o_dblval(int field, int occurrence);
KOV_API double sm_n_dblval(const char* name);
KOV_API double sm_e_dblval(const char* name, int element);
KOV_API double sm_i_dblval(const char* name, int occurrence);

/* `text` (null: the target's own) without the target's amount formatting; null when there is no such target. */
KOV_API char* sm_strip_amt_ptr(int field, const char* text);
KOV_API char* sm_o_strip_amt_ptr(int field, int occurrence, const char* text);
KOV_API char* sm_n_strip_amt_ptr(const char* name, const char* text);
KOV_API char* sm_e_strip_amt_ptr(const char* name, int element, const char* text);
KOV_API char* sm_i_strip_amt_ptr(const char* name, int occurrence, const char* text);

/* 1 when the text begins with the yes letter, or the no letter, in either case. Otherwise 0. */
KOV_API int sm_is_yes(int field);
KOV_API int sm_o_is_yes(int field, int occurrence);
KOV_API int sm_n_is_yes(const char* name);
KOV_API int sm_e_is_yes(const char* name, int element);
KOV_API int sm_i_is_yes(const char* name, int occurrence);
KOV_API int sm_is_no(int field);
KOV_API int sm_o_is_no(int field, int occurrence);
KOV_API int sm_n_is_no(const char* name);
KOV_API int sm_e_is_no(const char* name, int element);
KOV_API int sm_i_is_no(const char* name, int occurrence);

/* 1 when the field has a null edit and holds its null text, else 0. */
KOV_API int sm_null(int field);
KOV_API int sm_o_null(int field, int occurrence);
KOV_API int sm_n_null(const char* name);
KOV_API int sm_e_null(const char* name, int element);
KOV_API int sm_i_null(const char* name, int occurrence);

/* Writes the text, cut to the target's length. A null or empty text clears the target. */
KOV_API int sm_putfield(int field, const char* text);
KOV_API int sm_o_putfield(int field, int occurrence, const char* text);
KOV_API int sm_n_putfield(const char* name, const char* text);
KOV_API int sm_e_putfield(const char* name, int element, const char* text);
KOV_API int sm_i_putfield(const char* name, int occurrence, const char* text);

/* Write a number. A null `format` leaves the form of a double to the field. */
KOV_API int sm_itofield(int field, int value);
KOV_API int sm_o_itofield(int field, int occurrence, int value);
KOV_API int sm_n_itofield(const char* name, int value);
KOV_API int sm_e_itofield(const char* name, int element, int value);
KOV_API int sm_i_itofield(const char* name, int occurrence, int value);
KOV_API int sm_ltofield(int field, long value);
KOV_API int sm_o_ltofield(int field, int occurrence, long value);
KOV_API int sm_n_ltofield(const char* name, long value);
KOV_API int sm_e_ltofield(const char* name, int element, long value);
KOV_API int sm_i_ltofield(const char* name, int occurrence, long value);
KOV_API int sm_dtofield(int field, double value, const char* format);
KOV_API int sm_o_dtofield(int field, int occurrence, double value, const char* format);
KOV_API int sm_n_dtofield(const char* name, double value, const char* format);
KOV_API int sm_e_dtofield(const char* name, int element, double value, const char* format);
KOV_API int sm_i_dtofield(const char* name, int occurrence, double value, const char* format);

/* Writes a number given as a text in the field's amount format. */
KOV_API int sm_amt_format(int field, const char* text);
KOV_API int sm_o_amt_format(int field, int occurrence, const char* text);
KOV_API int sm_n_amt_format(const char* name, const char* text);
KOV_API int sm_e_amt_format(const char* name, int element, const char* text);
KOV_API int sm_i_amt_format(const char* name, int occurrence, const char* text);

/* The field number of the element that shows the target; 0 when none does. */
KOV_API int sm_o_fldno(int field, int occurrence);
KOV_API int sm_n_fldno(const char* name);
KOV_API int sm_e_fldno(const char* name, int element);
KOV_API int sm_i_fldno(const char* name, int occurrence);

/* The field number of the array's first element, or 0. */
KOV_API int sm_base_fldno(int field);

/* The field's name: empty when it has none, null when there is no such field. */
KOV_API char* sm_name(int field);

/* The field number and the occurrence under the cursor; 0 outside a field. */
KOV_API int sm_getcurno(void);
KOV_API int sm_occur_no(void);

/* The most characters of an occurrence, the most occurrences and the number of elements; 0 for no target. */
KOV_API int sm_length(int field);
KOV_API int sm_n_length(const char* name);
KOV_API int sm_max_occur(int field);
KOV_API int sm_n_max_occur(const char* name);
KOV_API int sm_size_of_array(int field);
KOV_API int sm_n_size_of_array(const char* name);

/* The last occurrence that holds data. */
KOV_API int sm_num_occurs(int field);
KOV_API int sm_n_num_occurs(const char* name);

/* Answers an FD_ code. */
KOV_API int sm_finquire(int field, int code);
KOV_API int sm_o_finquire(int field, int occurrence, int code);
KOV_API int sm_n_finquire(const char* name, int code);
KOV_API int sm_e_finquire(const char* name, int element, int code);
KOV_API int sm_i_finquire(const char* name, int occurrence, int code);

/* Changes what an FD_ code tells. */
KOV_API int sm_fset(int field, int code, int value);
KOV_API int sm_o_fset(int field, int occurrence, int code, int value);
KOV_API int sm_n_fset(const char* name, int code, int value);
KOV_API int sm_e_fset(const char* name, int element, int code, int value);
KOV_API int sm_i_fset(const char* name, int occurrence, int code, int value);

/* The data type (FT_, DT_), and its decimal places in `precision` unless that is null. */
KOV_API int sm_ftype(int field, int* precision);
KOV_API int sm_n_ftype(const char* name, int* precision);

/* Sets the display attribute of the element (chg_attr) or of the occurrence, with which it scrolls (achg). */
KOV_API int sm_chg_attr(int field, int attribute);
KOV_API int sm_o_chg_attr(int field, int occurrence, int attribute);
KOV_API int sm_n_chg_attr(const char* name, int attribute);
KOV_API int sm_e_chg_attr(const char* name, int element, int attribute);
KOV_API int sm_i_chg_attr(const char* name, int occurrence, int attribute);
KOV_API int sm_achg(int field, int attribute);
KOV_API int sm_o_achg(int field, int occurrence, int attribute);
KOV_API int sm_n_achg(const char* name, int attribute);
KOV_API int sm_e_achg(const char* name, int element, int attribute);
KOV_API int sm_i_achg(const char* name, int occurrence, int attribute);

/* Acts (BIT_) on a bit (N_). BIT_TST answers 1 or 0. */
KOV_API int sm_bitop(int field, int action, int bit);
KOV_API int sm_o_bitop(int field, int occurrence, int action, int bit);
KOV_API int sm_n_bitop(const char* name, int action, int bit);
KOV_API int sm_e_bitop(const char* name, int element, int action, int bit);
KOV_API int sm_i_bitop(const char* name, int occurrence, int action, int bit);

/* The same for every occurrence of an array; a test asks whether any has the bit. */
KOV_API int sm_t_bitop(int field, int action, int bit);
KOV_API int sm_a_bitop(const char* name, int action, int bit);

/* Marks every occurrence of the current screen as not modified. */
KOV_API void sm_cl_all_mdts(void);

/* Protect an element from everything, or lift all its protection. */
KOV_API int sm_protect(int field);
KOV_API int sm_n_protect(const char* name);
KOV_API int sm_e_protect(const char* name, int element);
KOV_API int sm_unprotect(int field);
KOV_API int sm_n_unprotect(const char* name);
KOV_API int sm_e_unprotect(const char* name, int element);

/* The same for the protection bits of `mask` (EPROTECT...). */
KOV_API int sm_1protect(int field, int mask);
KOV_API int sm_n_1protect(const char* name, int mask);
KOV_API int sm_e_1protect(const char* name, int element, int mask);
KOV_API int sm_1unprotect(int field, int mask);
KOV_API int sm_n_1unprotect(const char* name, int mask);
KOV_API int sm_e_1unprotect(const char* name, int element, int mask);

/* The same for the whole array. */
KOV_API int sm_aprotect(int field, int mask);
KOV_API int sm_n_aprotect(const char* name, int mask);
KOV_API int sm_aunprotect(int field, int mask);
KOV_API int sm_n_aunprotect(const char* name, int mask);

/* Clear every occurrence; the first pair also clears the arrays that scroll with it. */
KOV_API int sm_clear_array(int field);
KOV_API int sm_n_clear_array(const char* name);
KOV_API int sm_1clear_array(int field);
KOV_API int sm_n_1clear_array(const char* name);

/* Makes the destination hold the occurrences of the source. */
KOV_API int sm_copyarray(int destination, int source);
KOV_API int sm_n_copyarray(const char* destination, const char* source);

/* Insert count blank occurrences at the occurrence (0: the current one), or delete count occurrences there. They answer
   how many were inserted, or for a deletion the count asked (however many there were to delete), or -1. A negative
   count makes ioccur delete; doccur refuses it. */
KOV_API int sm_o_ioccur(int field, int occurrence, int count);
KOV_API int sm_i_ioccur(const char* name, int occurrence, int count);
KOV_API int sm_o_doccur(int field, int occurrence, int count);
KOV_API int sm_i_doccur(const char* name, int occurrence, int count);

/* The length of a word-wrapped field's text. */
KOV_API int sm_ww_length(int field);
KOV_API int sm_n_ww_length(const char* name);

/* Copies at most size - 1 characters from the offset on and terminates them. Answers how many. */
KOV_API int sm_ww_read(int field, char* buffer, int size, int offset);
KOV_API int sm_n_ww_read(const char* name, char* buffer, int size, int offset);

/* Overwrites or extends the text from the offset on. Answers how many characters fitted. */
KOV_API int sm_ww_write(int field, const char* text, int offset);
KOV_API int sm_n_ww_write(const char* name, const char* text, int offset);

/* Copy the text from a line on (without one: all of it) as sm_ww_read does, and replace the whole text. */
KOV_API int sm_gwrap(char* buffer, int field, int size);
KOV_API int sm_o_gwrap(char* buffer, int field, int occurrence, int size);
KOV_API int sm_n_gwrap(char* buffer, const char* name, int size);
KOV_API int sm_pwrap(int field, const char* text);
KOV_API int sm_n_pwrap(const char* name, const char* text);

/* Items of a group, or occurrences of a member, a list box or a button. sm_isselected answers 1 or 0. */
KOV_API int sm_select(const char* name, int occurrence);
KOV_API int sm_deselect(const char* name, int occurrence);
KOV_API int sm_isselected(const char* name, int occurrence);

/* Answers a GP_ code. */
KOV_API int sm_gp_inquire(const char* group, int code);

/* Validates one occurrence: 0, -1 when it is refused, -2 when there is no such field. */
KOV_API int sm_fval(int field);
KOV_API int sm_o_fval(int field, int occurrence);
KOV_API int sm_n_fval(const char* name);
KOV_API int sm_e_fval(const char* name, int element);
KOV_API int sm_i_fval(const char* name, int occurrence);

/* Validate a group, and the current screen, with the same results. */
KOV_API int sm_n_gval(const char* group);
KOV_API int sm_s_val(void);

/* Validates all of an object: a field, group, grid, screen, or what a box or tab card holds. */
KOV_API int sm_validate(int object_id);
KOV_API int sm_n_validate(const char* name);

/* 0 when the text has at least `minimum_digits` digits and the last is their check digit for modulus 10 or 11.
 * Otherwise a message is shown, the cursor goes to the field (unless that is 0) and the answer is -1. */
KOV_API int sm_ckdigit(int field, const char* text, int occurrence, int modulus, int minimum_digits);

/* A moment of the calendar that dates use: day 1 is 1 January 1753, day 3012154 is 31 December 9999. */
struct sm_date_time_rec {
    int days;
    int hours;   /* 0 to 23 */
    int minutes; /* 0 to 59 */
    int seconds; /* 0 to 59 */
};

/* The present time, or the given one, in a date format. A moment outside the calendar, or null, gives an empty text. */
KOV_API char* sm_sdtime(const char* format);
KOV_API char* sm_udtime(const struct sm_date_time_rec* time, const char* format);

/* The data of the current screen, or of a range of its fields, in a block for sm_ffree; null without a screen. */
KOV_API char* sm_save_data(void);
KOV_API char* sm_sv_data(int first_field, int last_field);

/* Put such data back. -1, changing nothing, when it was saved from fields of another shape. */
KOV_API int sm_restore_data(const char* saved);
KOV_API int sm_rs_data(int first_field, int last_field, const char* saved);
