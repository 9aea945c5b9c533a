#include "fields/reference.h"

#include <algorithm>

#include "fields/amounts.h"
#include "fields/field_info.h"
#include "fields/local_data_blocks.h"
#include "fields/selection_groups.h"
#include "fields/text_edits.h"
#include "kpl/calc/reference.h"
#include "kpl/variable.h"
#include "menus/arrays/items.h"
#include "menus/wrap/wrap.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/messages.h"

namespace kov {
namespace {

// The occurrences of "a->p[]" are the values of a multi-valued property; those of "a->p" are the object's.
bool counts_values(const reference_rec& reference) { return reference.property.index == calc_ref_rec::all_indexes; }

int property_occurrences(const reference_rec& reference, int (*count_of_object)(const reference_rec&)) {
    const reference_rec::Property& property = reference.property;
    if (counts_values(reference)) return std::max(prop_num_items({property.object_id, property.id, property.item}), 0);
    const auto object = ref_from_object(obj_from_id(property.object_id));
    return object && object->is_field() ? count_of_object(*object) : 1;
}

int last_used_occurrence(field_rec& field) {
    if (field.scroll) return scrl_last_used_occurrence(*field.scroll);

    const auto null_text = val_null_text(field);
    int count = field.element_count();
    for (; count > 0; --count) {
        const OccurrenceData data = ref_fetch(*ref_from_field(field, count));
        if (!val_text_is_null(null_text, data.text, data.bits)) break;
    }
    return count;
}

std::string field_text(const reference_rec& reference) {
    if (const field_rec* entry = ldb_pending_entry(*reference.field)) {
        const auto source =
            ref_from_field(*entry, reference.whole && reference.occurrence == 1 ? 0 : reference.occurrence);
        if (source) return field_text(*source);
    }
    if (reference.whole && reference.is_word_wrapped()) return ref_get_whole_text(reference);

    std::string text = ref_fetch(reference).text;
    if (reference.is_right_justified()) return text.erase(0, text.find_first_not_of(' '));
    return text.erase(text.find_last_not_of(' ') + 1);
}

std::string selection_text(const reference_rec& reference) {
    const std::vector<int> selection = fld_group_selection(*reference.group);
    const auto index = static_cast<std::size_t>(reference.occurrence - 1);
    return index < selection.size() ? std::to_string(selection[index]) : std::string();
}

std::string full_text(const reference_rec& reference) {
    if (reference.slot) return *reference.slot;
    switch (reference.kind) {
        case RefKind::field: return field_text(reference);
        case RefKind::group: return selection_text(reference);
        case RefKind::variable: return std::string(reference.variable->text(reference.occurrence));
        case RefKind::constant: return std::to_string(reference.constant);
        case RefKind::property: return prop_fetch_str(ref_property_address(reference)).value_or("");
        case RefKind::none: break;
    }
    return {};
}

std::string substring(const reference_rec& reference, std::string text) {
    if (reference.substring_start < 1) return text;
    const auto start = std::min(static_cast<std::size_t>(reference.substring_start - 1), text.size());
    const int length = reference.substring_length;
    return text.substr(start, length < 0 ? std::string::npos : static_cast<std::size_t>(length));
}

}  // namespace

bool reference_rec::is_word_wrapped() const { return field && field->scroll && field->scroll->is_wrapped(); }

bool reference_rec::is_right_justified() const { return field && field->first().bits.has(ElementBit::right_justified); }

bool reference_rec::is_secret() const {
    const element_rec* shown = element();
    return shown && ((shown->file_attribute | shown->own_attribute) & BLANK) != 0;
}

screen_rec* reference_rec::screen() const { return field ? field->owner : group ? group->owner : nullptr; }

element_rec* reference_rec::element() const {
    if (!field) return nullptr;
    element_rec* shown = fld_shown_element(*field, occurrence);
    return shown ? shown : &field->first();
}

PropAddress ref_property_address(const reference_rec& reference) {
    const reference_rec::Property& property = reference.property;
    return {property.object_id, property.id, property.item,
            counts_values(reference) ? reference.occurrence : property.index};
}

bool ref_seek_occurrence(reference_rec& reference, int occurrence) {
    const bool is_property = reference.kind == RefKind::property;
    const bool adds_value = is_property && counts_values(reference);
    if (occurrence < 1 || occurrence - (adds_value ? 1 : 0) > ref_max_occurrences(reference)) return false;

    if (is_property && !adds_value && ref_max_occurrences(reference) > 1) reference.property.item = occurrence;
    reference.occurrence = occurrence;
    reference.last_occurrence = 0;
    reference.whole = false;
    return true;
}

int ref_max_occurrences(const reference_rec& reference) {
    switch (reference.kind) {
        case RefKind::field: return fld_max_occurrences(*reference.field);
        case RefKind::group:
            return reference.group->flags.has(GroupFlag::single_choice) ? 1 : reference.group->occurrence_total;
        case RefKind::variable: return reference.variable->occurrences();
        case RefKind::property: return property_occurrences(reference, ref_max_occurrences);
        case RefKind::constant: return 1;
        case RefKind::none: break;
    }
    return 0;
}

int ref_num_occurrences(const reference_rec& reference) {
    switch (reference.kind) {
        case RefKind::field: {
            field_rec* entry = ldb_pending_entry(*reference.field);
            return std::min(last_used_occurrence(entry ? *entry : *reference.field), ref_max_occurrences(reference));
        }
        case RefKind::group: return static_cast<int>(fld_group_selection(*reference.group).size());
        case RefKind::variable: return reference.variable->used_occurrences();
        case RefKind::property: return property_occurrences(reference, ref_num_occurrences);
        case RefKind::constant: return 1;
        case RefKind::none: break;
    }
    return 0;
}

std::string ref_get_text(const reference_rec& reference) { return substring(reference, full_text(reference)); }

std::string ref_get_whole_text(const reference_rec& reference) {
    if (!reference.is_word_wrapped()) return ref_get_text(reference);
    const element_rec& first = reference.field->first();
    return scrl_wrap_read(first, 0, scrl_wrap_length(first));
}

std::vector<std::string> ref_get_all_texts(const reference_rec& reference) {
    std::vector<std::string> texts;
    if (reference.kind == RefKind::group) {
        for (const int item : fld_group_selection(*reference.group)) texts.push_back(std::to_string(item));
        return texts;
    }
    const int count = ref_num_occurrences(reference);
    reference_rec walker = reference;
    for (int occurrence = 1; occurrence <= count && ref_seek_occurrence(walker, occurrence); ++occurrence) {
        texts.push_back(ref_get_text(walker));
    }
    return texts;
}

double ref_to_double(const reference_rec& reference) {
    const std::string number = val_strip_amount_ref(reference);
    std::string_view cursor = number;
    return val_scan_double(cursor);
}

bool ref_is_yes(const reference_rec& reference) {
    const std::string text = ref_get_text(reference);
    return !text.empty() && msg_cached_letters().is_yes(text.front());
}

bool ref_is_no(const reference_rec& reference) {
    const std::string text = ref_get_text(reference);
    return !text.empty() && msg_cached_letters().is_no(text.front());
}

}  // namespace kov
