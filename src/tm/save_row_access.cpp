#include <kov/fields.h>
#include <kov/tm.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/properties.h"
#include "tm/save_statements.h"
#include "tm/state.h"

namespace kov {

SaveRowAccess gen_default_row_access() {
    SaveRowAccess rows;
    rows.text = [](std::string_view widget, int occurrence) {
        const std::optional<reference_rec> reference = ref_resolve(widget, 0, occurrence);
        return reference ? ref_get_whole_text(*reference) : std::string();
    };
    rows.is_null = [](std::string_view widget, std::string_view text) {
        const std::optional<reference_rec> reference = ref_resolve(widget);
        const std::optional<std::string> null_text = reference ? val_null_text(*reference) : std::nullopt;
        return trim(text).empty() || (null_text && trim(text) == trim(*null_text));
    };
    rows.writes_empty_text = [](std::string_view widget) {
        const std::optional<reference_rec> reference = ref_resolve(widget);
        if (!reference) return false;
        const FieldType type = fld_ftype_ref(*reference);
        return (type.code & FT_TYPE_MASK) == FT_CHAR && !type.has_null_text;
    };
    rows.before_image = [](const tm_table_view_rec& record, std::string_view widget, int occurrence) {
        return bi_value_lookup(widget, occurrence, record.name);
    };
    rows.word_wrapped = [](std::string_view widget) {
        const std::optional<reference_rec> reference = ref_resolve(widget);
        return reference && reference->is_word_wrapped();
    };
    rows.regenerate_text = [](const tm_table_view_rec& record, SaveKind kind) -> std::optional<std::string> {
        if (!record.object) return std::nullopt;
        return tv_prop_text(*record.object,
                            kind == SaveKind::insert_row ? DM_REGENERATE_INS_SQL : DM_REGENERATE_UPD_SQL);
    };
    rows.application_regenerates = [](SaveKind kind) {
        return (kind == SaveKind::insert_row ? tm_regenerate_insert_sql(-1) : tm_regenerate_update_sql(-1)) == 1;
    };
    rows.new_mode = [] { return current_mode() == TM_NEW_MODE; };
    rows.named_as_shown = [](tm_table_view_rec& record, int occurrence) {
        if (record.select_mode != SelectMode::update || occurrence < 1) return false;
        return !bi_in_ranges(record.images.ranges, occurrence) || !record.images.live(occurrence);
    };
    return rows;
}

}  // namespace kov
