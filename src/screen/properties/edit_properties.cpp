// What a field accepts, how it formats it and what it is protected from.
#include <kov/fields.h>

#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "menus/arrays/scroll_rec.h"
#include "runtime/display_hook.h"
#include "screen/keys/timers.h"
#include "screen/objects/scale.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

constexpr std::string_view default_date_format = "n%0m/%0d/%4y";

constexpr ItemBytes check_digit_modulus{ItemCode::check_digit, 0, 1, 2};
constexpr ItemBytes check_digit_minimum{ItemCode::check_digit, 1, 1, 2};
constexpr ItemBytes data_type{ItemCode::data_type, 0, 1, 2};
constexpr ItemBytes data_precision{ItemCode::data_type, 1, 1, 2};
constexpr ItemBytes return_key{ItemCode::return_key, 0, 2, 2};

reference_rec reference_of(const Request& request) {
    return *ref_from_field(field_of(request), occurrence_of(request));
}

// For the bits that belong to the field rather than to an occurrence.
void change_bits(field_rec& field, Flags<ElementBit> bits, Flags<ElementBit> mask) {
    for (element_rec& element : field.elements) element.bits.take(bits, mask);
    if (field.scroll) field.scroll->attribute_template.take(bits, mask);
}

template <bool inverted = false>
int get_edit_bit(Request& request) {
    return answer(request, field_of(request).first().bits.has(argument_of<ElementBit>(request)) != inverted);
}

template <bool inverted = false>
int set_edit_bit(Request& request) {
    const Flags<ElementBit> bit = argument_of<ElementBit>(request);
    change_bits(field_of(request), (request.value.integer != 0) != inverted ? bit : Flags<ElementBit>(), bit);
    obj_mark_dirty(*request.object);
    return 0;
}

// A screen file does not keep the bit for widgets.
int set_menu_field(Request& request) {
    return field_of(request).widget_kind == WidgetKind::plain ? set_edit_bit(request) : PR_E_NOT_APPLICABLE;
}

constexpr PropRow edit_row(int property, ElementBit bit) {
    return {property, yes_no, get_edit_bit, set_edit_bit, with(bit)};
}

int get_state_bit(Request& request) {
    const int bit = argument_of<int>(request);
    return answer(request, request.item != 0 ? fld_bitop_ref(reference_of(request), BIT_TST, bit)
                                             : fld_bitop_target(field_of(request), BIT_TST, bit));
}

int set_state_bit(Request& request) {
    const int bit = argument_of<int>(request);
    const int action = request.value.integer != 0 ? BIT_SET : BIT_CLR;
    return accepted(0 == (request.item != 0 ? fld_bitop_ref(reference_of(request), action, bit)
                                            : fld_bitop_target(field_of(request), action, bit)));
}

Flags<Protection> protection_of(const Request& request) {
    if (request.item != 0) return ref_fetch(reference_of(request)).bits.protection();
    return field_of(request).first().bits.field_protection();
}

// What is set on the whole field also reaches the occurrences that have a protection of their own.
int change_protection(const Request& request, Flags<Protection> protection, bool on) {
    field_rec& field = field_of(request);
    for (element_rec& element : field.elements) send_notice(PX_EV_FIELD_STATE, 0, &element);
    obj_mark_dirty(field);
    reference_rec reference = reference_of(request);
    if (request.item != 0) return accepted(fld_set_occurrence_protection(reference, protection.bits(), on) == 0);
    fld_set_element_protection(field, protection.bits(), on);
    return 0;
}

constexpr PropRow protection_row(int property, Protection protection) {
    return {property,
            yes_no,
            [](Request& r) { return answer(r, protection_of(r).has(argument_of<Protection>(r))); },
            [](Request& r) { return change_protection(r, argument_of<Protection>(r), r.value.integer != 0); },
            with(protection),
            PropFlag::per_item};
}

// A button is inactive while it cannot be tabbed to; other fields must also refuse input.
Flags<Protection> inactive_protection(const field_rec& field) {
    const bool is_button = field.widget_kind >= WidgetKind::push_button && field.widget_kind <= WidgetKind::check_box;
    if (is_button || field.widget_kind == WidgetKind::dynamic_label) return Protection::tab;
    return {Protection::tab, Protection::entry};
}

int get_active(Request& request) {
    return answer(request, !protection_of(request).has_all(inactive_protection(field_of(request))));
}

int set_active(Request& request) {
    return change_protection(request, inactive_protection(field_of(request)), request.value.integer == 0);
}

void change_filter(field_rec& field, CharEdit filter) {
    ElementBits bits;
    bits.set_char_edit(filter);
    change_bits(field, bits, ElementBit::char_edit_mask);
}

int set_filter(Request& request) {
    if (!value_between(request, PV_UNFILTERED, PV_EDIT_MASK)) return PR_E_VALUE;
    field_rec& field = field_of(request);
    obj_change_storage(field, [&] {
        change_filter(field, static_cast<CharEdit>(request.value.integer));
        if (request.value.integer != PV_EDIT_MASK) scr_item_set(field.items, ItemCode::edit_mask, std::nullopt);
    });
    return 0;
}

// A mask or a character expression brings its filter with it, and takes it along when it goes.
template <CharEdit filter>
int set_filter_text(Request& request) {
    field_rec& field = field_of(request);
    int result = 0;
    obj_change_storage(field, [&] {
        result = prop_item_set(request);
        if (field.items.has(argument_of<ItemCode>(request))) {
            change_filter(field, filter);
        } else if (field.first().bits.char_edit() == filter) {
            change_filter(field, CharEdit::none);
        }
    });
    return result;
}

int get_case(Request& request) {
    const ElementBits bits = field_of(request).first().bits;
    return answer(request, bits.has(ElementBit::upper_case)   ? PV_UPPER
                           : bits.has(ElementBit::lower_case) ? PV_LOWER
                                                              : PV_MIXED);
}

int set_case(Request& request) {
    if (!value_between(request, PV_MIXED, PV_LOWER)) return PR_E_VALUE;
    ElementBits bits;
    bits.set(ElementBit::upper_case, request.value.integer == PV_UPPER);
    bits.set(ElementBit::lower_case, request.value.integer == PV_LOWER);
    field_rec& field = field_of(request);
    obj_change_storage(field, [&] { change_bits(field, bits, {ElementBit::upper_case, ElementBit::lower_case}); });
    return 0;
}

int get_justification(Request& request) {
    if (field_of(request).first().bits.has(ElementBit::right_justified)) return answer(request, PV_RIGHT);
    return prop_item_get(request);
}

int set_justification(Request& request) {
    if (!value_between(request, PV_LEFT, PV_RIGHT)) return PR_E_VALUE;
    field_rec& field = field_of(request);
    const bool right = request.value.integer == PV_RIGHT;
    if (right && field.first().bits.has(ElementBit::word_wrap)) return PR_E_NOT_APPLICABLE;
    obj_change_storage(field, [&] {
        change_bits(field, right ? ElementBit::right_justified : Flags<ElementBit>(), ElementBit::right_justified);
        if (field.shift)
            field.shift->offset = static_cast<std::uint16_t>(right ? field.data_length() - field.length : 0);
        if (right) request.value.integer = PV_LEFT;  // the item only marks centring
        prop_item_set(request);
    });
    send_notice(PX_EV_ARRAY_DATA, right, &field);
    return 0;
}

// Occurrences that held nothing go on holding nothing, in the new form.
int set_null_text(Request& request) {
    field_rec& field = field_of(request);
    std::vector<int> empty_occurrences;
    reference_rec reference = ref_from_element(field.first());
    for (int occurrence = 1; occurrence <= stored_occurrences(field); ++occurrence) {
        ref_seek_occurrence(reference, occurrence);
        const OccurrenceData data = ref_fetch(reference);
        if (val_text_is_null(val_null_text(field), data.text, data.bits)) empty_occurrences.push_back(occurrence);
    }
    if (const int result = prop_item_set(request)) return result;
    if (reference.is_word_wrapped()) return 0;
    for (const int occurrence : empty_occurrences) {
        ref_seek_occurrence(reference, occurrence);
        OccurrenceData data = ref_fetch(reference);
        data.text = val_cleared_text(field, std::string(data.text.size(), ' '));
        ref_commit(reference, std::move(data));
    }
    return 0;
}

bool is_system_date(const Request& request) { return request.object->items.has(ItemCode::system_date_format); }

int change_date_format(object_rec& field, std::string_view format, bool system) {
    ItemList replacement;
    const ItemCode code = system ? ItemCode::system_date_format : ItemCode::date_format;
    if (!format.empty() && !replacement.append_text(code, format)) return PR_E_VALUE;
    scr_item_replace_group(field, code, replacement);
    return 0;
}

int set_system_update(Request& request) {
    const std::string_view format = fld_date_format(reference_of(request));
    return change_date_format(*request.object, format.empty() ? default_date_format : format,
                              request.value.integer != 0);
}

int get_data_formatting(Request& request) {
    const reference_rec reference = reference_of(request);
    if (!fld_date_format(reference).empty()) return answer(request, PV_DATE_TIME);
    return answer(request, fld_amount_format(reference) ? PV_NUMERIC : PV_NONE);
}

void show_range(object_rec& object) {
    auto& field = static_cast<field_rec&>(object);
    if (field.widget_kind != WidgetKind::horizontal_scale && field.widget_kind != WidgetKind::vertical_scale) return;
    scr_widget_apply_scale(field);
    obj_show_anew(field);
}

int set_timeout(Request& request) {
    if (request.value.integer < 0) return PR_E_VALUE;
    const ScreenHandle screen = screen_of(request).handle;
    const int field_number = field_of(request).number();
    key_remove_widget_timeouts(screen, field_number);
    if (request.value.integer > 0) key_set_widget_timeout(screen, field_number, request.value.integer);
    return prop_item_set(request);
}

constexpr PropRow rows[] = {
    edit_row(PR_REQUIRED, ElementBit::required),
    edit_row(PR_MUST_FILL, ElementBit::must_fill),
    edit_row(PR_SELECT_ON_ENTRY, ElementBit::clear_on_input),
    {PR_MENU_FIELD, yes_no, get_edit_bit, set_menu_field, with(ElementBit::menu)},
    edit_row(PR_RETURN_ENTRY, ElementBit::return_entry),
    edit_row(PR_USER_FLAG, ElementBit::user_flag),
    {PR_AUTOTAB, yes_no, get_edit_bit<true>, set_edit_bit<true>, with(ElementBit::no_auto_tab)},
    {PR_RETURN_CODE, integer, get_bytes<return_key>, set_bytes<return_key>},
    {PR_MDT, yes_no, get_state_bit, set_state_bit, N_MDT, PropFlag::per_item},
    {PR_VALIDED, yes_no, get_state_bit, set_state_bit, N_VALIDED, PropFlag::per_item},

    protection_row(PR_INPUT_PROTECTION, Protection::entry),
    protection_row(PR_FOCUS_PROTECTION, Protection::tab),
    protection_row(PR_CLEARING_PROTECT, Protection::clearing),
    protection_row(PR_NO_VALIDATION, Protection::validation),
    {PR_ACTIVE, yes_no, get_active, set_active, 0, PropFlag::per_item},

    {PR_KEYSTROKE_FILTER, integer, [](Request& r) { return answer(r, with(field_of(r).first().bits.char_edit())); },
     set_filter},
    item_row(PR_EDIT_MASK, ItemCode::edit_mask, text, set_filter_text<CharEdit::edit_mask>),
    item_row(PR_CHAR_EXPRESSION, ItemCode::char_pattern, text, set_filter_text<CharEdit::char_mask>),
    item_row(PR_REGULAR_EXPRESSION, ItemCode::field_pattern),
    {PR_CONVERT_CASE, integer, get_case, set_case},
    {PR_JUSTIFICATION, integer, get_justification, set_justification, with(ItemCode::justification)},
    {PR_MINIMUM_VALUE, text, prop_item_get, then<prop_item_set, show_range>, with(ItemCode::minimum),
     PropFlag::multi_valued},
    {PR_MAXIMUM_VALUE, text, prop_item_get, then<prop_item_set, show_range>, with(ItemCode::maximum),
     PropFlag::multi_valued},
    {PR_CHECK_DIGIT, integer, get_bytes<check_digit_modulus>, set_bytes<check_digit_modulus>},
    {PR_MINIMUM_DIGITS, integer, get_bytes<check_digit_minimum>, set_bytes<check_digit_minimum>},
    {PR_CALCULATION, text, prop_item_get, prop_item_set, with(ItemCode::calculation), PropFlag::multi_valued},
    item_row(PR_TIMEOUT, ItemCode::idle_timeout, integer, set_timeout),

    item_row(PR_NULL_TEXT, ItemCode::null_edit, text, set_null_text),
    {PR_DATA_FORMATTING, integer, get_data_formatting},
    {PR_DATE_FORMAT, text, [](Request& r) { return answer(r, fld_date_format(reference_of(r))); },
     [](Request& r) { return change_date_format(*r.object, r.value.text, is_system_date(r)); }},
    {PR_SYSTEM_UPDATE, yes_no, [](Request& r) { return answer(r, is_system_date(r)); }, set_system_update},
    item_row(PR_AMOUNT_FORMAT, ItemCode::amount_format),
    {PR_C_TYPE, integer, [](Request& r) { return answer(r, fld_ftype_ref(reference_of(r)).code); },
     set_bytes<data_type>, 0, PropFlag::always_set},
    {PR_PRECISION, integer, [](Request& r) { return answer(r, fld_ftype_ref(reference_of(r)).precision); },
     set_bytes<data_precision>, 0, PropFlag::always_set},
};

}  // namespace

void register_edit_properties() { register_rows({ObjectKind::field}, rows); }

}  // namespace kov::base_properties
