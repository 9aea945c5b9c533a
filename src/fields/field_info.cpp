#include "fields/field_info.h"

#include <algorithm>

#include <kov/fields.h>
#include <kov/inquire.h>

#include "fields/amounts.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/colors.h"
#include "objects/screen.h"
#include "runtime/text.h"
#include "screen/cursor/shifting.h"

namespace kov {
namespace {

constexpr int selection_mark_width = 4;

int spacing(const field_rec& field, std::uint8_t element_rec::*coordinate) {
    return field.element_count() > 1 ? field.elements[1].*coordinate - field.first().*coordinate : 0;
}

int inquire_scrolling(const reference_rec& reference, int code) {
    const scroll_rec* scroll = reference.field->scroll;
    switch (code) {
        case FD_SCINCR: return scroll ? scroll->page_step : 0;
        case FD_SCFLAG: return scroll && scroll->is_circular();
        case FD_FELT: return scroll ? scroll->first_shown : 1;
        case FD_SCATTR: {
            const DisplayAttribute own = ref_fetch(reference).own_attribute;
            return own != 0 ? static_cast<int>(own) : -1;
        }
        default: return -1;
    }
}

int inquire_field(const reference_rec& reference, int code) {
    const field_rec& field = *reference.field;
    const element_rec* shown = fld_shown_element(field, reference.occurrence);
    const element_rec& element = shown ? *shown : field.first();
    switch (code) {
        case FD_LINE: return element.line;
        case FD_COLM: return element.column;
        case FD_ATTR: return static_cast<int>(obj_field_display_attr(element));
        case FD_LENG:
        case FD_TLENG:
        case FD_TEXT_LENG: return field.length;
        case FD_ASIZE:
        case FD_TASIZE:
        case FD_TEXT_LINES: return field.element_count();
        case FD_ELT: return shown ? shown->index() + 1 : 0;
        case FD_SHLENG: return field.data_length();
        case FD_SHINCR: return field.shift ? field.shift->increment : 0;
        case FD_SHOFS: return inp_shift_offset(field);
        case FD_HOFF: return spacing(field, &element_rec::column);
        case FD_VOFF: return spacing(field, &element_rec::line);
        default: return inquire_scrolling(reference, code);
    }
}

int inquire_group(const group_rec& group, int code) {
    return code == GP_FLAGS ? group.flags.bits() : code == GP_NOCCS ? group.occurrence_total : -1;
}

int implied_type(const reference_rec& reference) {
    if (fld_amount_format(reference)) return DT_CURRENCY;
    if (!fld_date_format(reference).empty()) return DT_DATETIME;
    switch (reference.field->first().bits.char_edit()) {
        case CharEdit::digits: return FT_UNSIGNED;
        case CharEdit::yes_no: return DT_YESNO;
        case CharEdit::numeric: return FT_DOUBLE;
        default: return FT_CHAR;
    }
}

}  // namespace

int fld_occurrence_of_element(const element_rec& element) {
    const scroll_rec* scroll = element.field->scroll;
    return element.index() + (scroll ? scroll->first_shown : 1);
}

element_rec* fld_shown_element(const field_rec& field, int occurrence) {
    return scrl_element_showing(*field.first().field, occurrence);
}

int fld_element_of_occurrence(int field_number, int& occurrence) {
    const field_rec* field = current_screen ? current_screen->field(field_number) : nullptr;
    if (!field || occurrence < 0 || occurrence > fld_max_occurrences(*field)) return 0;
    if (occurrence == 0) return field_number;

    if (const element_rec* shown = fld_shown_element(*field, occurrence)) {
        occurrence = 0;
        return shown->field_number;
    }
    return occurrence < field->scroll->first_shown ? field->number() : field->elements.back().field_number;
}

int fld_max_occurrences(const field_rec& field) { return field.scroll ? field.scroll->maximum : field.element_count(); }

int fld_asked_max_occurrences(const field_rec& field) {
    return field.scroll ? field.scroll->asked_maximum : field.element_count();
}

int fld_stored_occurrences(const field_rec& field) {
    if (!field.scroll) return field.element_count();
    if (field.scroll->is_wrapped()) return 1;
    return std::min(std::max(field.scroll->item_count, field.scroll->last_shown()), field.scroll->maximum);
}

int fld_onscreen_length(const field_rec& field) {
    const bool has_mark = field.widget_kind == WidgetKind::radio_button || field.widget_kind == WidgetKind::check_box;
    return std::max(field.data_length() - (has_mark ? selection_mark_width : 0), 0);
}

int fld_inquire_ref(const reference_rec& reference, int code) {
    if (code == FD_LUID) return ref_num_occurrences(reference);
    if (reference.is_field()) return inquire_field(reference, code);
    if (reference.kind == RefKind::group) return inquire_group(*reference.group, code);
    if (code == FD_LENG || code == FD_SHLENG) return reference.length;
    return code == FD_ASIZE ? ref_max_occurrences(reference) : -1;
}

int fld_inquire_screen_value(const screen_rec& screen, int code) {
    switch (code) {
        case SC_VFLINE: return screen.first_visible_line + screen.display_line_offset;
        case SC_VFCOLM: return screen.first_visible_column + screen.display_column_offset;
        case SC_VNLINE: return screen.last_visible_line - screen.first_visible_line + 1;
        case SC_VNCOLM: return screen.last_visible_column - screen.first_visible_column + 1;
        case SC_VOLINE: return screen.first_visible_line;
        case SC_VOCOLM: return screen.first_visible_column;
        case SC_ELINE: return screen.last_visible_line;
        case SC_ECOLM: return screen.last_visible_column;
        case SC_NLINE: return screen.lines;
        case SC_NCOLM: return screen.columns;
        case SC_CLINE: return screen.cursor_line;
        case SC_CCOLM: return screen.cursor_column;
        case SC_NFLDS: return screen.field_count();
        case SC_NGRPS: return static_cast<int>(screen.groups.size());
        case SC_BKATTR: return static_cast<int>(screen.attribute);
        case SC_BDCHAR: return screen.border_style();
        case SC_BDATTR: return static_cast<int>(screen.window_attribute);
        default: return -1;
    }
}

FieldType fld_ftype_ref(const reference_rec& reference) {
    if (!reference.is_field()) return {.code = reference.kind == RefKind::group ? FT_INT : FT_CHAR};

    const ItemList& items = reference.field->items;
    const item_rec given = scr_item_scan(items, ItemCode::data_type).value_or(item_rec{});
    const int given_code = given.byte(0) & FT_TYPE_MASK;
    FieldType type{.code = given_code >= FT_CHAR ? given_code : implied_type(reference),
                   .precision = given.byte(1),
                   .format = text_view(fld_amount_format(reference)),
                   .has_null_text = items.has(ItemCode::null_edit),
                   .word_wrapped = reference.is_word_wrapped()};
    if (type.code == DT_DATETIME) type.format = fld_date_format(reference);
    if (type.code == DT_CURRENCY) type.precision = val_amount_edit_parse(type.format).most_places;
    return type;
}

std::string_view fld_date_format(const reference_rec& reference) {
    if (!reference.is_field()) return {};
    const ItemList& items = reference.field->items;
    return items.text(items.has(ItemCode::system_date_format) ? ItemCode::system_date_format : ItemCode::date_format);
}

const char* fld_amount_format(const reference_rec& reference) {
    return reference.is_field() ? scr_item_text(*reference.field, ItemCode::amount_format) : nullptr;
}

}  // namespace kov
