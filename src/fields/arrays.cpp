#include "fields/arrays.h"

#include <algorithm>
#include <cstdlib>

#include <kov/fields.h>

#include "fields/at_variables.h"
#include "fields/field_info.h"
#include "fields/local_data_blocks.h"
#include "fields/put.h"
#include "fields/selection_groups.h"
#include "fields/text_edits.h"
#include "kpl/variable.h"
#include "menus/arrays/items.h"
#include "menus/arrays/occurrences.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"

namespace kov {

int fld_clear_protection_mask = CPROTECT;

namespace {

// An occurrence as it is before anything was put into it.
OccurrenceData vacated(const field_rec& field, OccurrenceData data) {
    data.text = val_cleared_text(field, data.text);
    data.bits.clear({ElementBit::selected, ElementBit::validated, ElementBit::modified});
    data.own_attribute = 0;
    return data;
}

void clear_elements(field_rec& field, int protection_mask) {
    for (const element_rec& element : field.elements) {
        if ((element.bits.protection().bits() & protection_mask) != 0) continue;
        const reference_rec reference = ref_from_element(element);
        const OccurrenceData before = ref_fetch(reference);
        OccurrenceData after = vacated(field, before);
        after.bits.set(ElementBit::modified, after.text != before.text || before.bits.has(ElementBit::modified));
        ref_commit(reference, std::move(after));
    }
}

int clear_field(const reference_rec& reference, ClearScope scope) {
    field_rec& field = *reference.field;
    if (field.owner->has(ScreenFlag::ldb_read_only)) return -1;

    Flags<ClearMode> mode = ClearMode::protected_too;
    mode.set(ClearMode::this_array_only, scope == ClearScope::this_array);
    if (field.scroll && scrl_clear_occurrences(*field.scroll, mode) != 0) return -1;

    if (reference.is_word_wrapped()) {
        fld_ww_replace_ref(reference, {});
    } else {
        clear_elements(field, 0);
    }
    if (field.scroll && scope == ClearScope::synchronised) {
        for (const scroll_rec* other : scrl_ring(*field.scroll)) {
            if (other != field.scroll && !other->is_wrapped()) clear_elements(*other->field, fld_clear_protection_mask);
        }
    }
    if (field_rec* entry = ldb_writable_entry(field)) clear_field(*ref_from_field(*entry), ClearScope::this_array);
    return 0;
}

// Moves the occurrences from `first` on by `count` places within `size`; what moves in from outside is vacant.
template <typename Fetch, typename Store>
void shift_occurrences(int first, int size, int count, Fetch fetch, Store store) {
    std::vector<decltype(fetch(0))> old;
    for (int occurrence = first; occurrence <= size; ++occurrence) old.push_back(fetch(occurrence));
    for (int occurrence = first; occurrence <= size; ++occurrence) {
        const auto from = static_cast<std::size_t>(occurrence - count - first);
        store(occurrence, from < old.size() ? &old[from] : nullptr);
    }
}

void shift_variable(kpl_var_rec& variable, int first, int count) {
    shift_occurrences(
        first, variable.used_occurrences() + std::max(count, 0), count,
        [&](int occurrence) { return std::string(variable.text(occurrence)); },
        [&](int occurrence, const std::string* text) { variable.set_text(occurrence, text ? *text : ""); });
}

void shift_elements(field_rec& field, int first, int count) {
    call_database_hook(DatabaseEvent::occurrences_moved, count, field.number(), first, &field.first());
    shift_occurrences(
        first, field.element_count(), count,
        [&](int occurrence) { return ref_fetch(*ref_from_field(field, occurrence)); },
        [&](int occurrence, const OccurrenceData* moved) {
            const reference_rec reference = *ref_from_field(field, occurrence);
            OccurrenceData data = ref_fetch(reference);
            const OccurrenceData source = moved ? *moved : vacated(field, data);
            data.bits.take(source.bits, item_bits);
            ref_commit(reference, {source.text, data.bits, source.own_attribute});
        });
    call_database_hook(DatabaseEvent::occurrences_moved, 0, 0, 0, &field.first());
    fld_group_shift_range(field);
}

// How many occurrences a target of fixed size can take in, or give up, at the reference.
int feasible_count(const reference_rec& reference, int count) {
    const int size = ref_max_occurrences(reference);
    const int from_here = size - reference.occurrence + 1;
    return count < 0 ? std::max(count, -from_here)
                     : std::min({count, from_here, size - ref_num_occurrences(reference)});
}

}  // namespace

int fld_clear_ref(const reference_rec& reference, ClearScope scope) {
    switch (reference.kind) {
        case RefKind::field: return clear_field(reference, scope);
        case RefKind::group: fld_group_refresh(*reference.group); return 0;
        case RefKind::variable:
            ref_clear_at_variable(*reference.variable);
            reference.variable->clear();
            return 0;
        default: return fld_put_ref(reference, {});
    }
}

int fld_ioccur_ref(const reference_rec& reference, int count) {
    field_rec* field = reference.field;
    if (field ? field->owner->has(ScreenFlag::ldb_read_only) : !reference.variable) return -1;
    count = std::max(count, -unlimited_occurrences);
    if (count == 0) return 0;

    if (field && field->scroll) {
        const int done = scrl_insert_delete_occurrences(*field->scroll, reference.occurrence, count, false);
        return done < 0 ? -1 : done;
    }
    count = feasible_count(reference, count);
    if (count != 0 && field) shift_elements(*field, reference.occurrence, count);
    if (count != 0 && !field) shift_variable(*reference.variable, reference.occurrence, count);
    return std::abs(count);
}

int fld_put_all(const reference_rec& reference, std::span<const std::string> texts) {
    if (reference.is_word_wrapped()) {
        std::string paragraphs;
        for (const std::string& text : texts) paragraphs.append(&text == texts.data() ? "" : "\n").append(text);
        return fld_ww_replace_ref(reference, paragraphs);
    }

    if (fld_clear_ref(reference) != 0) return -1;
    reference_rec target = reference;
    for (int occurrence = 1; const std::string& text : texts) {
        if (!ref_seek_occurrence(target, occurrence++)) break;
        if (!text.empty() && fld_put_ref(target, text) != 0) return -1;
    }
    return 0;
}

int fld_copy_array(const reference_rec& destination, const reference_rec& source) {
    if (source.is_word_wrapped() && destination.is_word_wrapped()) {
        return fld_ww_replace_ref(destination, ref_get_whole_text(source));
    }
    return fld_put_all(destination, ref_get_all_texts(source));
}

int fld_num_occurs_of_object(const field_rec& field) {
    const ScopedValue own_data_only(ldb_link_switch, true);
    return ref_num_occurrences(*ref_from_field(field));
}

}  // namespace kov
