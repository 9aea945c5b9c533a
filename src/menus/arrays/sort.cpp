#include "menus/arrays/sort.h"

#include <kov/dialogs.h>
#include <kov/events.h>
#include <kov/properties.h>
#include <kov/scroll.h>

#include "fields/arrays.h"
#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/sync_groups.h"
#include "fields/text_edits.h"
#include "fields/validation.h"
#include "menus/arrays/items.h"
#include "menus/arrays/sort_order.h"
#include "menus/arrays/value_arrays.h"
#include "objects/options.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

// The rows of one array, with all the state that moves with them.
struct Column {
    field_rec* field;
    std::vector<OccurrenceData> rows;
};

field_rec* field_of(ObjectId object) { return object_cast<field_rec>(obj_from_id(object)); }

// The field first, then the rest of its synchronisation group.
std::vector<field_rec*> arrays_with(field_rec& field) {
    std::vector<field_rec*> arrays{&field};
    if (const sync_group_rec* group = fld_sync_group_of(field)) {
        std::ranges::remove_copy(group->members, std::back_inserter(arrays), &field);
    }
    return arrays;
}

int row_count(field_rec& field) {
    return field.scroll ? scrl_sync_group_max_items(*field.scroll) : fld_num_occurs_of_object(field);
}

// The lines of a word-wrapped field are no rows.
std::optional<Column> read_column(field_rec& field, int count) {
    if (field.first().bits.has(ElementBit::word_wrap) || count > fld_max_occurrences(field)) return std::nullopt;
    Column column{&field, {}};
    column.rows.reserve(static_cast<size_t>(count));
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        if (!field.scroll) {
            column.rows.push_back(ref_fetch(*ref_from_field(field, occurrence)));
            continue;
        }
        ScrollItem item;
        if (!scrl_item_fetch(*field.scroll, occurrence, item)) return std::nullopt;
        column.rows.push_back({std::move(item.text), item.bits, item.own_attribute});
    }
    return column;
}

std::vector<std::string> texts_of(const Column& column) {
    const bool right_justified = column.field->first().bits.has(ElementBit::right_justified);
    std::vector<std::string> texts;
    texts.reserve(column.rows.size());
    for (const OccurrenceData& row : column.rows) texts.emplace_back(val_unjustify(row.text, right_justified));
    return texts;
}

bool permute_rows(Column& column, const std::vector<int>& sources) {
    bool written = true;
    int occurrence = 0;
    for (const int source : sources) {
        if (source == occurrence++) continue;
        const reference_rec target = *ref_from_field(*column.field, occurrence);
        OccurrenceData& row = column.rows[static_cast<size_t>(source)];
        ElementBits bits = target.element()->bits;
        bits.take(row.bits, item_bits);
        written &= ref_commit(target, {std::move(row.text), bits, row.own_attribute}) == 0;
    }
    return written;
}

bool permute_values(field_rec& field, const std::vector<int>& sources) {
    bool written = true;
    for (const prop_value_array_rec* values : attr_item_sources(field)) {
        std::vector<std::string> texts;
        for (const int source : sources)
            texts.push_back(attr_item_source_text(field, values->key, source + 1).value_or(""));
        int occurrence = 0;
        for (const std::string& text : texts)
            written &= attr_set_item_source_text(field, values->key, ++occurrence, text);
    }
    return written;
}

int write_columns(std::vector<Column>& columns, const std::vector<int>& order, bool ascending) {
    const std::vector<int> sources = ascending ? order : std::vector(order.rbegin(), order.rend());
    bool written = true;
    for (Column& column : columns) {
        const sort_descriptor_rec descriptor{column.field, order};
        const int tracking =
            call_database_hook(DatabaseEvent::rows_sorting, 1, ascending, static_cast<int>(order.size()), &descriptor);
        written &= permute_rows(column, sources);
        call_database_hook(DatabaseEvent::rows_sorted, tracking);
        written &= permute_values(*column.field, sources);
    }
    return written ? 0 : PR_E_ERROR;
}

int obj_sort_rows(ObjectId object, const SortOrder& by, bool ascending) {
    const int count = row_count(*field_of(object));
    if (count < 1) return 0;
    const std::optional<Column> keys = read_column(*field_of(object), count);
    if (!keys) return PR_E_ERROR;

    const std::vector<std::string> texts = texts_of(*keys);
    std::vector<int> order;
    if (!sort_texts(texts, by, order)) return PR_E_SORT_COMPARISON;

    // An application's comparison may have done anything to the rows, so they are read only now.
    field_rec* field = field_of(object);
    if (!field || row_count(*field) != count) return PR_E_SORT_COMPARISON;
    std::vector<Column> columns;
    for (field_rec* array : arrays_with(*field)) {
        std::optional<Column> column = read_column(*array, count);
        if (!column) return PR_E_ERROR;
        columns.push_back(std::move(*column));
    }
    return texts_of(columns.front()) == texts ? write_columns(columns, order, ascending) : PR_E_SORT_COMPARISON;
}

bool cursor_row_is_valid(field_rec& field) {
    const element_rec* current = field.owner->current_element;
    if (option(IN_VALID) == 0 || !current || std::ranges::count(arrays_with(field), current->field) == 0) return true;
    const CurrentScreenScope scope(*field.owner);
    return val_current_occurrence(K_OTHER) == 0;
}

bool obj_sort_next_direction(ObjectId object) {
    return prop_fetch_int({object, PR_COLUMN_ARROW_HIDDEN}) != 0 ||
           prop_fetch_int({object, PR_COLUMN_ARROW_DIRECTION}) != 1;
}

void obj_sort_set_arrows(field_rec& sorted, bool ascending) {
    prop_store({obj_id_of(sorted), PR_COLUMN_ARROW_DIRECTION}, ascending ? 1 : 0);
    for (field_rec* array : arrays_with(sorted)) {
        prop_store({obj_id_of(*array), PR_COLUMN_ARROW_HIDDEN}, array == &sorted ? 0 : 1);
    }
}

}  // namespace

int obj_sort_by_order(ObjectId object, bool ascending) {
    // The sort_order is read first for its errors, and again after validation functions have run.
    if (prop_fetch_int({object, PR_SORT_ORDER}); prop_last_error() != 0) return prop_last_error();
    if (!field_of(object)) return PR_E_NO_HANDLER;
    if (!cursor_row_is_valid(*field_of(object))) return PR_E_SORT_VALIDATION;

    SortOrder order;
    const int error = sort_order_of(object, order);
    return error != 0 ? error : obj_sort_rows(object, order, ascending);
}

}  // namespace kov

int sm_obj_sort(int object_id, int direction) try {
    const int result = kov::obj_sort_by_order(object_id, direction != 0);
    // A comparison function that fails tells the user why by itself.
    if (result != 0 && result != PR_E_SORT_COMPARISON) sm_fquiet_err(kov::prop_error_message(result), nullptr);
    return result;
}
KOV_BOUNDARY(-1)

int sm_obj_sort_auto(int object_id) try {
    const bool ascending = kov::obj_sort_next_direction(object_id);
    const int result = sm_obj_sort(object_id, ascending);
    if (result == 0) kov::obj_sort_set_arrows(*kov::field_of(object_id), ascending);
    return result;
}
KOV_BOUNDARY(-1)
