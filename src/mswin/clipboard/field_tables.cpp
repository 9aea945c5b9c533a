// Copying and pasting named fields, as a table or as a part of one word-wrapped text.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <kov/clipboard.h>
#include <kov/properties.h>

#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/selection_groups.h"
#include "kpl/functions/tokens.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid.h"
#include "menus/wrap/wrap.h"
#include "mswin/clipboard/clipboard.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "px/fields/field_data.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_fields = 200;

// From 1; a last of 0 is open.
struct Range {
    int first;
    int last;

    int last_or(int most) const { return last == 0 ? most : std::min(last, most); }
};

struct Fields {
    std::vector<reference_rec> columns{};
    int error = 0;

    bool is_wrapped() const { return columns.front().is_word_wrapped(); }
};

bool holds_text(WidgetKind kind) {
    using enum WidgetKind;
    return kind == dynamic_label || kind == single_line_text || kind == multiline_text || kind == option_menu ||
           kind == list_box || kind == combo_box;
}

// Nothing for an object that cannot take part.
std::optional<std::vector<field_rec*>> fields_of(object_rec* object) {
    if (field_rec* field = object_cast<field_rec>(object); field && holds_text(field->widget_kind)) return {{field}};
    if (const box_rec* box = object_cast<box_rec>(object); box && box->has(BoxFlag::grid)) return grid_members(*box);
    if (const group_rec* group = object_cast<group_rec>(object)) return fld_group_walk(*group);
    return std::nullopt;
}

Fields collect(std::string_view names, Range range) {
    const Fields refused{.error = KOV_CLIP_BAD_ARGUMENT};
    if (range.first < 1 || range.last < 0 || (range.last != 0 && range.last < range.first)) return refused;
    Fields fields;
    do {
        const std::string name = kpl_copy_token(kpl_next_token(names));
        const ObjectId id = name.empty() ? PR_E_OBJECT : sm_prop_id(name.c_str());
        const auto members = id < 0 ? std::nullopt : fields_of(obj_from_id(id));
        if (!members) return refused;
        for (const field_rec* member : *members) fields.columns.push_back(ref_from_element(member->first()));
        if (fields.columns.size() > max_fields) return {.error = KOV_CLIP_TOO_MANY};
    } while (!trim(names).empty());

    const bool any_wrapped = std::ranges::any_of(fields.columns, &reference_rec::is_word_wrapped);
    return fields.columns.empty() || (any_wrapped && fields.columns.size() > 1) ? refused : fields;
}

// Nothing when no field holds any data.
std::optional<std::string> table_text(std::vector<reference_rec> columns, Range range) {
    std::vector<int> counts;
    for (const reference_rec& column : columns) counts.push_back(ref_num_occurrences(column));
    const int rows = std::ranges::max(counts);
    if (rows == 0) return std::nullopt;

    std::string text;
    for (int row = std::min(range.first, rows); row <= range.last_or(rows); ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (row <= counts[i] && !ref_seek_occurrence(columns[i], row)) return std::nullopt;
            text += (row <= counts[i] ? ref_get_text(columns[i]) : "") + (i + 1 < columns.size() ? '\t' : '\n');
        }
    }
    return text;
}

std::string wrapped_text(const element_rec& element, Range range) {
    const int length = scrl_wrap_length(element);
    const int start = std::min(range.first - 1, length);
    return px_field_value_text(element, start, range.last_or(length) - start);
}

int copy(const char* names, Range range) {
    const Fields fields = collect(text_view(names), range);
    if (fields.error != 0) return fields.error;
    const field_rec& first = *fields.columns.front().field;
    const std::optional<std::string> text =
        fields.is_wrapped() ? wrapped_text(first.first(), range) : table_text(fields.columns, range);
    return text && mw_clip_set_text(*text, fields.columns.size() == 1 ? &first : nullptr) ? 0 : KOV_CLIP_FAILED;
}

std::string_view take_until(std::string_view& text, char separator) {
    const std::string_view taken = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(taken.size() + 1, text.size()));
    return taken;
}

// A final line end only ends the last row.
void paste_table(std::vector<reference_rec> columns, Range range, std::string_view text) {
    int row = range.first;
    do {
        std::string_view values = take_until(text, '\n');
        for (reference_rec& column : columns) {
            const std::string_view value = take_until(values, '\t');
            if (ref_seek_occurrence(column, row)) fld_put_ref(column, value);
        }
    } while (!text.empty() && row++ < range.last_or(INT_MAX));
}

// With an open range the text is only inserted. The cursor, or else the view, keeps its place.
void paste_wrapped(const reference_rec& target, Range range, std::string_view pasted) {
    field_rec& field = *target.field;
    screen_rec& screen = *field.owner;
    std::string text = ref_get_whole_text(target);
    const int length = static_cast<int>(text.size());
    const int start = std::min(range.first - 1, length);
    const int end = range.last != 0 ? std::min(range.last, length) : start;
    const bool has_cursor = screen.current_element && screen.current_element->field == &field;
    int cursor = has_cursor ? scrl_wrap_cursor_offset(*screen.current_element) : 0;
    if (cursor > start) cursor = cursor < end ? start : cursor + static_cast<int>(pasted.size()) - (end - start);
    const int top = fld_occurrence_of_element(field.first());

    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), pasted);
    fld_ww_replace_ref(target, text, true);
    if (has_cursor) {
        scrl_wrap_cursor_to_offset(*screen.current_element, cursor);
    } else {
        constexpr int same_shift = -1;
        scrl_set_top_occurrence_in(screen, field.number(), top, same_shift);
    }
}

int paste(const char* names, Range range) {
    // Reading the clipboard dispatches messages, so it comes before any field is held.
    const std::optional<std::string> text = mw_clip_get_text();
    const Fields fields = collect(text_view(names), range);
    if (fields.error != 0) return fields.error;
    if (!text) return KOV_CLIP_FAILED;
    if (fields.is_wrapped()) {
        paste_wrapped(fields.columns.front(), range, *text);
    } else {
        paste_table(fields.columns, range, *text);
    }
    return 0;
}

}  // namespace
}  // namespace kov

int sm_n_PxMwCopyToClipboard(const char* names) try { return kov::copy(names, {1, 0}); }
KOV_BOUNDARY(-1)
int sm_i_PxMwCopyToClipboard(const char* names, int first) try { return kov::copy(names, {first, 0}); }
KOV_BOUNDARY(-1)
int sm_ii_PxMwCopyToClipboard(const char* names, int first, int last) try { return kov::copy(names, {first, last}); }
KOV_BOUNDARY(-1)

int sm_n_PxMwPasteFromClipboard(const char* names) try { return kov::paste(names, {1, 0}); }
KOV_BOUNDARY(-1)
int sm_i_PxMwPasteFromClipboard(const char* names, int first) try { return kov::paste(names, {first, 0}); }
KOV_BOUNDARY(-1)
int sm_ii_PxMwPasteFromClipboard(const char* names, int first, int last) try {
    return kov::paste(names, {first, last});
}
KOV_BOUNDARY(-1)
