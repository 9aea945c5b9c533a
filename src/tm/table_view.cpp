// Building a table view's column lists from the properties of its table view, its members and its link.
#include "tm/table_view.h"

#include <algorithm>
#include <cstring>

#include <kov/fields.h>
#include <kov/tm.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/errors.h"
#include "tm/properties.h"
#include "tm/relations.h"
#include "tm/state.h"
#include "tm/tree.h"

namespace kov {
namespace {

constexpr const char* build_caller = "mkitso: rd_nonselect_info";

std::optional<reference_rec> field_named(std::string_view name) {
    if (!current_screen || name.empty()) return std::nullopt;
    if (name.starts_with("#")) return ref_resolve_on_screen(*current_screen, tm_field_number(name));
    return ref_resolve_on_screen(*current_screen, name);
}

int field_type(const field_rec& field) {
    const std::optional<reference_rec> reference = ref_from_field(field);
    return reference ? fld_ftype_ref(*reference).code & FT_TYPE_MASK : FT_CHAR;
}

bool member_yes(const field_rec& member, int number) { return tm_is_yes(link_prop_text(member, number)); }

// The current text of a field at an occurrence; empty when there is none.
std::string text_at(std::string_view widget, int occurrence) {
    std::optional<reference_rec> reference = field_named(widget);
    if (!reference || !reference->field || !ref_seek_occurrence(*reference, std::max(occurrence, 1))) return {};
    return ref_get_text(*reference);
}

tm_table_view_rec* record_owning(std::string_view widget) {
    const std::optional<reference_rec> reference = field_named(widget);
    if (!reference || !reference->field || !reference->field->table_view) return nullptr;
    return tv_record_of_object(*reference->field->table_view);
}

// The value text of a joined entry: what the parent's own entry carries, else the supplying field's text at the
// parent's row that the record's rows hang under, or at the related record's current occurrence where it is not the
// parent or the rows hang under none. Lists built again after a save name the row the rows are shown below, also where
// the cursor went on to another row or rows were put in above it. A row above that the database holds names its rows
// by the key it is held under, not by one typed over it and not saved yet.
std::string related_text(const std::string& source, const tm_table_view_rec* related, const std::string& value,
                         const tm_table_view_rec& record) {
    if (!value.empty()) return value;
    if (!related) return std::string();
    const bool below_its_row = related == record.parent && record.parenting_occurrence > 0;
    if (below_its_row) {
        if (std::optional<std::string> held = bi_old_text(*record.parent, record.parenting_occurrence, source))
            return *held;
    }
    return text_at(source, below_its_row ? record.parenting_occurrence : related->current_occurrence);
}

struct Conflict {
    int number;
    const char* label;
};

int conflict_failure(const char* intro, std::string_view widget, std::span<const Conflict> present) {
    std::string text = format_text(intro, widget);
    for (std::size_t index = 0; index < present.size(); ++index) {
        if (index > 0) text += ", ";
        text += present[index].label;
    }
    if (tm_context_rec* const transaction = tm_current()) {
        if (transaction->status == 0) transaction->status = -1;
        if (transaction->message_text.empty()) transaction->message_text = text;
    }
    return DM_TM_ERR_GENERAL;
}

std::vector<Conflict> present_of(const field_rec& member, std::initializer_list<Conflict> candidates) {
    std::vector<Conflict> present;
    for (const Conflict& candidate : candidates) {
        if (tm_item_text(member, candidate.number)) present.push_back(candidate);
    }
    return present;
}

struct Build {
    ColumnList select_list, insert_list, update_list, delete_where_list, key_list;
    Flags<TvFlag> flags;
};

int add_member(Build& build, const field_rec& member, const std::string& column, bool view_only,
               const std::vector<std::string>& keys) {
    const std::string widget = tm_member_name(member);
    const TypeClass type_class = tm_type_class(field_type(member));
    if (member_yes(member, DM_INSELECT)) {
        build.select_list.push_back({column, ColumnFlag::widget, widget, nullptr, {}, {}, widget, type_class});
    }
    if (view_only) return 0;

    const bool is_key = std::find(keys.begin(), keys.end(), column) != keys.end();
    if (is_key) {
        const std::vector<Conflict> present = present_of(member, {{DM_INUPDWHERE, "'In Update Where'"},
                                                                  {DM_INDELWHERE, "'In Delete Where'"},
                                                                  {DM_VERCOL, "'Version Column'"}});
        if (!present.empty()) {
            return conflict_failure("Primary key widget '%s' must not set the properties ", widget, present);
        }
    }
    const bool version = member_yes(member, DM_VERCOL);
    if (version) {
        const std::vector<Conflict> present = present_of(member, {{DM_INSEXPRESSION, "'Use In Insert->Expression'"},
                                                                  {DM_UPDEXPRESSION, "'Use In Update->Expression'"},
                                                                  {DM_INUPDWHERE, "'In Update Where'"},
                                                                  {DM_INDELWHERE, "'In Delete Where'"}});
        if (!present.empty()) {
            return conflict_failure("Version Column setting on widget '%s' is incompatible with the properties ",
                                    widget, present);
        }
    }
    Flags<ColumnFlag> member_flags;
    if (version) {
        member_flags = ColumnFlag::version;
    } else {
        member_flags.set(ColumnFlag::in_update_where, member_yes(member, DM_INUPDWHERE));
        member_flags.set(ColumnFlag::in_delete_where, member_yes(member, DM_INDELWHERE));
    }

    int version_error = 0;
    const auto entry_for = [&](VersionValue kind, int expression_number,
                               int use_number) -> std::optional<tv_column_rec> {
        tv_column_rec entry{column, {}, widget, nullptr, {}, {}, widget, type_class};
        if (version) {
            if ((version_error = tm_version_value(kind, widget, entry.value)) != 0) {
                sm_tm_command_errset(build_caller, version_error);
                return std::nullopt;
            }
            entry.flags = ColumnFlag::expression;
        } else if (const std::optional<std::string> expression = link_prop_text(member, expression_number)) {
            entry.value = *expression;
            entry.flags = ColumnFlag::expression;
        } else {
            entry.flags = ColumnFlag::widget;
        }
        entry.flags.set(member_flags);
        entry.flags.set(ColumnFlag::left_out, !member_yes(member, use_number));
        return entry;
    };

    std::optional<tv_column_rec> insert = entry_for(VersionValue::initial, DM_INSEXPRESSION, DM_ININSERT);
    if (!insert) return version_error;
    build.insert_list.push_back(std::move(*insert));
    if (!member_flags.empty()) build.flags.set(TvFlag::where_columns);

    if (member_yes(member, DM_INUPDATE) || version || member_flags.has(ColumnFlag::in_update_where)) {
        std::optional<tv_column_rec> update = entry_for(VersionValue::incremental, DM_UPDEXPRESSION, DM_INUPDATE);
        if (!update) return version_error;
        build.update_list.push_back(std::move(*update));
        if (!member_flags.empty()) build.flags.set(TvFlag::update_where);
    }
    if (version || member_flags.has(ColumnFlag::in_delete_where)) {
        build.delete_where_list.push_back(
            {column, member_flags | ColumnFlag::expression, {}, nullptr, {}, {}, widget, type_class});
        build.flags.set(TvFlag::delete_where);
    }
    return 0;
}

// A joined entry for a column that a relation supplies.
// A key column tells a parent of its own server view apart; any other joined column counts as bound from elsewhere.
enum class JoinedAs : std::uint8_t { key, column };

tv_column_rec joined_entry(const std::string& column, const std::string& source, tm_table_view_rec* related,
                           const std::string& value, int subscript, const tm_table_view_rec& record,
                           JoinedAs joined_as) {
    tv_column_rec entry{column, {}, source, related, {}, {}, source, TypeClass::other};
    if (tm_is_literal(source)) {
        // Bound as a literal: the value stands as written, quotes kept.
        entry.flags = {ColumnFlag::expression, ColumnFlag::joined};
        entry.value_kind = ValueKind::literal;
        entry.value_text = source;
        entry.widget.clear();
        entry.related = nullptr;
        return entry;
    }
    // A field outside the transaction's table views is bound from that field, as one of another server view is.
    entry.flags = {ColumnFlag::widget, ColumnFlag::joined};
    const bool same_server_view = joined_as == JoinedAs::key && related && related->server_view == record.server_view;
    entry.value_kind = same_server_view ? ValueKind::same_server_view : ValueKind::other_source;
    // A reference that names its occurrence gives that occurrence's text, even an empty one.
    entry.value_text = subscript > 0 ? value : related_text(source, related, value, record);
    entry.reference_occurrence = subscript;
    return entry;
}

int add_keys(Build& build, tm_table_view_rec& record, const table_view_rec& view, bool view_only, field_rec* link) {
    bool any_key = false;
    for (int n = 0;; ++n) {
        const std::optional<std::string> column = tv_prop_text(view, DM_PKEY, n);
        if (!column) break;
        any_key = true;
        if (view_only) continue;
        tv_column_rec key;
        if (const tv_column_rec* const selected = tv_column_find(ColumnMatch::column, *column, build.select_list)) {
            key = {*column, ColumnFlag::widget, selected->widget,    nullptr, {},
                   {},      selected->widget,   selected->type_class};
        } else {
            tm_table_view_rec* related = nullptr;
            std::string value;
            int subscript = 0;
            const std::optional<std::string> source = tv_join_source(link, *column, &related, &value, &subscript);
            if (!source) {
                sm_tm_command_msgset(build_caller, DM_TM_ERR_COL_NOT_FOUND, TM_EMSG,
                                     format_text("Tableview %s is updatable but its primary key is incomplete. %s %s.",
                                                 record.name, "A field is required for the primary key column", *column)
                                         .c_str());
                return DM_TM_ERR_COL_NOT_FOUND;
            }
            key = joined_entry(*column, *source, related, value, subscript, record, JoinedAs::key);
        }
        if (!tv_column_find(ColumnMatch::column, *column, build.insert_list)) {
            tv_column_rec copy = key;
            copy.value_text.clear();
            build.insert_list.insert(build.insert_list.begin(), std::move(copy));
        }
        build.key_list.push_back(std::move(key));
    }
    if (!any_key && !view_only) {
        sm_tm_command_msgset(
            build_caller, DM_TM_ERR_PRIMARY_KEY, TM_EMSG,
            format_text("%s %s", tm_error_text(DM_TM_ERR_PRIMARY_KEY).value_or(""), record.name).c_str());
        return DM_TM_ERR_PRIMARY_KEY;
    }
    return 0;
}

// Join columns of the link that neither list holds, most recent first.
int get_relation_cols(tm_table_view_rec& record, Build& build, field_rec* link, bool view_only) {
    ColumnList collected;
    for (int n = 0;; ++n) {
        const std::optional<std::string> text = link_prop_text(*link, DM_RELATIONS, n);
        if (!text) break;
        const std::optional<Relation> relation = tm_split_relation(*text);
        if (!relation || relation->op != "join") continue;
        if (tv_column_find(ColumnMatch::column, relation->child, build.select_list) ||
            tv_column_find(ColumnMatch::column, relation->child, build.key_list)) {
            continue;
        }
        tm_table_view_rec* related = nullptr;
        std::string value;
        int subscript = 0;
        const std::optional<std::string> source = tv_join_source(link, relation->child, &related, &value, &subscript);
        if (!source) {
            if (view_only) continue;
            sm_tm_command_msgset("mkitso: get_relation_cols", DM_TM_ERR_COL_NOT_FOUND, TM_EMSG,
                                 format_text("Column %s not found in tableview %s %s %s", relation->child,
                                             tm_text_item(TM_TV_NAME), "specified in link", link->object_name())
                                     .c_str());
            return DM_TM_ERR_COL_NOT_FOUND;
        }
        collected.insert(collected.begin(),
                         joined_entry(relation->child, *source, related, value, subscript, record, JoinedAs::column));
    }
    build.insert_list.insert(build.insert_list.begin(), std::make_move_iterator(collected.begin()),
                             std::make_move_iterator(collected.end()));
    return 0;
}

// The widget or value text of a parent column.
std::optional<std::string> tv_parent_column_source(const table_view_rec* parent, std::string_view column,
                                                   std::string* value) {
    tm_table_view_rec* const record = parent ? tv_record_of_object(*parent) : nullptr;
    if (!record) return std::nullopt;
    const field_rec* chosen = nullptr;
    for (const field_rec* const member : parent->members) {
        if (link_prop_text(*member, DM_COLUMN) != column) continue;
        const std::optional<std::string> in_select = link_prop_text(*member, DM_INSELECT);
        if (in_select && rt_compare_caseless(*in_select, "y") == 0) {
            chosen = member;
            break;
        }
        chosen = member;
    }
    if (chosen) return tm_member_name(*chosen);
    for (const ColumnList* list : {&record->key_list, &record->insert_list}) {
        for (const tv_column_rec& entry : *list) {
            if (entry.flags.has(ColumnFlag::joined) && entry.column == column) {
                if (value) *value = entry.value_text;
                return entry.value;
            }
        }
    }
    return std::nullopt;
}

bool holds_data(const reference_rec& reference) {
    const std::optional<std::string> null_text = val_null_text(reference);
    const std::string text = ref_get_text(reference);
    if (null_text) return text != *null_text;
    return !text.empty();
}

int most_with_data(const table_view_rec& view) {
    int most = 0;
    for (const field_rec* const member : view.members) {
        if (const std::optional<reference_rec> reference = ref_from_field(*member)) {
            most = std::max(most, ref_num_occurrences(*reference));
        }
    }
    return most;
}

}  // namespace

TypeClass tm_type_class(int field_type) {
    switch (field_type & FT_TYPE_MASK) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 12: return TypeClass::integer;
        case 7:
        case 8:
        case 9:
        case 10:
        case 17: return TypeClass::real;
        default: return TypeClass::other;
    }
}

const tv_column_rec* tv_column_find(ColumnMatch match, std::string_view name, const ColumnList& list) {
    for (const tv_column_rec& entry : list) {
        if ((match == ColumnMatch::column ? entry.column : entry.value_text) == name) return &entry;
    }
    return nullptr;
}

tm_table_view_rec* tv_record_of_object(const table_view_rec& view) {
    const tm_view_attr* const attribute = attr_find<tm_view_attr>(view);
    return attribute ? attribute->record : nullptr;
}

tm_table_view_rec* tv_record_find(const table_view_rec& view) {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return nullptr;
    for (const std::unique_ptr<tm_table_view_rec>& record : transaction->table_views) {
        if (record->object == &view) return record.get();
    }
    return nullptr;
}

tm_table_view_rec* tv_current_record() {
    tm_context_rec* const transaction = tm_current();
    return transaction ? transaction->current : nullptr;
}

int rd_nonselect_info(std::string_view name, tm_table_view_rec& record, field_rec* link) {
    const SelectMode saved = record.select_mode;
    table_view_rec* const view = tv_object_find(name);
    if (!view) {
        sm_tm_command_errset(build_caller, DM_TM_ERR_TV_INVALID);
        return DM_TM_ERR_TV_INVALID;
    }
    const std::optional<std::string> updatable = tv_prop_text(*view, DM_UPDATABLE);
    record.updatable = updatable && updatable->starts_with('Y');
    if (!record.updatable) record.select_mode = SelectMode::view_only;
    const bool view_only = record.select_mode == SelectMode::view_only;

    const auto fail = [&](int error) {
        record.select_mode = saved;
        return error;
    };
    const std::optional<std::string> table = tv_prop_text(*view, DM_TBLNAME);
    if (!table) {
        sm_tm_command_msgset(build_caller, DM_TM_ERR_TBLNAME, TM_EMSG,
                             format_text("Table name not specified for tableview %s", name).c_str());
        return fail(DM_TM_ERR_TBLNAME);
    }
    std::vector<std::string> keys;
    for (int n = 0; const std::optional<std::string> key = tv_prop_text(*view, DM_PKEY, n); ++n) keys.push_back(*key);

    Build build;
    for (const field_rec* const member : view->members) {
        const std::optional<std::string> column = link_prop_text(*member, DM_COLUMN);
        if (!column) continue;
        if (const int error = add_member(build, *member, *column, view_only, keys)) return fail(error);
    }
    if (const int error = add_keys(build, record, *view, view_only, link)) return fail(error);
    if (link) {
        if (const int error = get_relation_cols(record, build, link, view_only)) return fail(error);
    }
    record.object = view;
    record.table = *table;
    record.select_list = std::move(build.select_list);
    record.insert_list = std::move(build.insert_list);
    record.update_list = std::move(build.update_list);
    record.delete_where_list = std::move(build.delete_where_list);
    record.key_list = std::move(build.key_list);
    record.flags = build.flags;
    record.select_mode = saved;
    return 0;
}

void tv_free_lists(tm_table_view_rec& record) {
    record.table.clear();
    record.select_list.clear();
    record.insert_list.clear();
    record.update_list.clear();
    record.delete_where_list.clear();
    record.key_list.clear();
    record.flags = {};
    record.update_condition.clear();
    record.delete_condition.clear();
    record.images.clear();
    record.images.ranges.clear();
    record.images.deleted_count = 0;
    record.sql_info.reset();
}

std::optional<std::string> tv_join_source(field_rec* link, std::string_view column, tm_table_view_rec** related,
                                          std::string* related_value, int* subscript) {
    if (related) *related = nullptr;
    if (subscript) *subscript = 0;
    if (!link) return std::nullopt;
    for (int n = 0;; ++n) {
        const std::optional<std::string> text = link_prop_text(*link, DM_RELATIONS, n);
        if (!text) return std::nullopt;
        const std::optional<Relation> relation = tm_split_relation(*text);
        if (!relation || relation->op != "join" || relation->child != column) continue;
        std::optional<std::string> source;
        switch (relation->parent_kind) {
            case ParentSide::field_reference: {
                const std::string field = tm_reference_field_name(relation->parent);
                if (!field_named(field)) return std::nullopt;
                tm_table_view_rec* const owner = record_owning(field);
                if (related) *related = owner;
                // The field gives the value it holds now at the occurrence that the reference names: outside the
                // transaction's table views at the first without one, inside them at its row's.
                const int named = tm_reference_subscript(relation->parent);
                if (subscript) *subscript = named;
                if ((!owner || named > 0) && related_value) *related_value = text_at(field, std::max(named, 1));
                return field;
            }
            case ParentSide::quoted:
            case ParentSide::number: return relation->parent;
            case ParentSide::column: {
                const std::optional<std::string> parent = link_prop_text(*link, DM_PTABLE);
                source = tv_parent_column_source(parent ? tv_object_find(*parent) : nullptr, relation->parent,
                                                 related_value);
                if (!source) continue;
                break;
            }
        }
        if (related && !tm_is_literal(*source)) *related = record_owning(*source);
        return source;
    }
}

int tm_version_value(VersionValue kind, std::string_view widget, std::string& value) {
    const std::optional<reference_rec> reference = field_named(widget);
    if (!reference || !reference->field) return DM_TM_ERR_VC_FIELD;
    const std::string column = link_prop_text(*reference->field, DM_COLUMN).value_or("");
    switch (tm_type_class(fld_ftype_ref(*reference).code)) {
        case TypeClass::integer: value = kind == VersionValue::initial ? "1" : format_text("%s + 1", column); return 0;
        case TypeClass::real: value = kind == VersionValue::initial ? "1.0" : format_text("%s + 1.0", column); return 0;
        default: return DM_TM_ERR_VC_TYPE;
    }
}

int tv_occurrence_flags(const table_view_rec* view, tm_table_view_rec* record, int occurrence) {
    if (!view || !record) return -1;
    if (occurrence < 0) return -2;
    int flags = 0;
    if (record->select_mode == SelectMode::update) {
        if (bi_in_ranges(record->images.ranges, occurrence)) flags |= PV_BI_FETCHED;
    } else if (most_with_data(*view) >= occurrence) {
        flags |= PV_BI_FETCHED;
    }
    bool any_data = false;
    for (const field_rec* const member : view->members) {
        std::optional<reference_rec> reference = ref_from_field(*member);
        if (!reference) return -3;
        if (occurrence > ref_max_occurrences(*reference)) continue;
        if (!ref_seek_occurrence(*reference, std::max(occurrence, 1))) return -3;
        any_data = any_data || holds_data(*reference);
    }
    if (!any_data) flags |= PV_BI_EMPTY;
    if (occurrence >= 1 && bi_status(*record, occurrence) == BI_UPDATED) flags |= PV_BI_CHANGED;
    return flags;
}

int tv_n_occurrence_flags(std::string_view table_view, int occurrence) {
    const table_view_rec* const view = tv_object_find(table_view);
    return tv_occurrence_flags(view, view ? tv_record_of_object(*view) : nullptr, occurrence);
}

int tv_occurrence_extent(const table_view_rec* view, int kind) {
    if (!view) return -1;
    tm_table_view_rec* const record = tv_record_of_object(*view);
    switch (static_cast<TvExtent>(kind)) {
        case TvExtent::copied: {
            if (!record) return -1;
            if (record->select_mode != SelectMode::update) return most_with_data(*view);
            int last = 0;
            for (const bi_range_rec& range : record->images.ranges) {
                if (range.last >= range.first) last = std::max(last, range.last);
            }
            return last;
        }
        case TvExtent::with_data: return most_with_data(*view);
        case TvExtent::last_updated: {
            if (!record) return -1;
            int last = 0;
            for (auto& [serial, image] : record->images) {
                if (image.status != BI_DELETED && bi_status(*record, image.occurrence) == BI_UPDATED) {
                    last = std::max(last, image.occurrence);
                }
            }
            return last;
        }
        case TvExtent::most_possible: {
            int most = 0;
            for (const field_rec* const member : view->members) most = std::max(most, fld_max_occurrences(*member));
            return most;
        }
        default: return -2;
    }
}

}  // namespace kov

using namespace kov;

namespace {

char* version_buffer(const std::string& value) {
    static char buffer[256];
    std::strncpy(buffer, value.c_str(), sizeof buffer - 1);
    return buffer;
}

int version_value(VersionValue kind, char** value, const char* widget) {
    std::string text;
    const int error = tm_version_value(kind, text_view(widget), text);
    if (value) *value = error == 0 ? version_buffer(text) : nullptr;
    return error;
}

}  // namespace

int dm_vcv_initial(char** value, const char* widget) try { return version_value(VersionValue::initial, value, widget); }
KOV_BOUNDARY(-1)

int dm_vcv_incremental(char** value, const char* widget) try {
    return version_value(VersionValue::incremental, value, widget);
}
KOV_BOUNDARY(-1)
