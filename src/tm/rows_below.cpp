// Rows below a row that a save deletes or gives another key.
#include "tm/rows_below.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <numeric>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/tm.h>

#include "dm/cursor.h"
#include "dm/data/bind_source.h"
#include "dm/data/literals.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "fields/amounts.h"
#include "fields/arrays.h"
#include "fields/dates.h"
#include "fields/field_info.h"
#include "fields/numbers.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/sync_groups.h"
#include "fields/text_edits.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/field.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/extension_hooks.h"
#include "tm/before_images.h"
#include "tm/engine_models.h"
#include "tm/notifications.h"
#include "tm/properties.h"
#include "tm/relations.h"
#include "tm/state.h"
#include "tm/table_view.h"
#include "tm/tree.h"
#include "tm/walks.h"

namespace kov {
namespace {

// A value that the rows below a parent row name it by: the child's column, the parent's column and the member that
// supplies it, and the text it had when the row was fetched.
struct ParentName {
    std::string child_column;
    std::string parent_column;  // empty where the relation names none
    std::string parent_widget;
    std::string old_text;
};

// The member of the current screen at the occurrence; nothing where there is none.
std::optional<reference_rec> member_at(std::string_view widget, int occurrence) {
    if (!current_screen || widget.empty()) return std::nullopt;
    std::optional<reference_rec> reference = widget.starts_with("#")
                                                 ? ref_resolve_on_screen(*current_screen, tm_field_number(widget))
                                                 : ref_resolve_on_screen(*current_screen, widget);
    if (!reference || !reference->field || !ref_seek_occurrence(*reference, occurrence)) return std::nullopt;
    return reference;
}

std::string text_at(std::string_view widget, int occurrence) {
    const std::optional<reference_rec> reference = member_at(widget, occurrence);
    return reference ? ref_get_text(*reference) : std::string();
}

// The values of the parent's row that the link's children name it by.
std::vector<ParentName> names_of_row(field_rec& link, tm_table_view_rec& parent, int occurrence) {
    std::vector<ParentName> names;
    for (int n = 0;; ++n) {
        const std::optional<std::string> text = link_prop_text(link, DM_RELATIONS, n);
        if (!text) break;
        const std::optional<Relation> relation = tm_split_relation(*text);
        if (!relation || relation->op != "join") continue;
        tm_table_view_rec* related = nullptr;
        const std::optional<std::string> source = tv_join_source(&link, relation->child, &related, nullptr, nullptr);
        if (!source || related != &parent) continue;
        std::string old = bi_old_text(parent, occurrence, *source).value_or(text_at(*source, occurrence));
        std::string column = relation->parent_kind == ParentSide::column ? relation->parent : std::string();
        names.push_back({relation->child, std::move(column), *source, std::move(old)});
    }
    return names;
}

// Whether a row of the table view holds data; a word-wrapped text belongs to the first row. A member's null text, or
// the separators that its mask keeps, are no data, as the member's count of occurrences takes them.
bool row_holds_data(const table_view_rec& view, int row) {
    for (const field_rec* const member : view.members) {
        const int held = sm_num_occurs(member->number());
        const std::optional<reference_rec> reference = ref_from_field(*member, 1);
        if (reference && reference->is_word_wrapped()) {
            if (row == 1 && held > 0) return true;
        } else if (const std::optional<reference_rec> occurrence = ref_from_field(*member, row);
                   occurrence && row <= held) {
            const OccurrenceData data = ref_fetch(*occurrence);
            if (!val_text_is_null(val_null_text(*member), data.text, data.bits)) return true;
        }
    }
    return false;
}

// The rows held on the form by a table view's members, those that hold data.
std::vector<int> rows_holding_data(const table_view_rec& view) {
    std::vector<int> held;
    for (int at = 1, count = tv_rows_held(view); at <= count; ++at) {
        if (row_holds_data(view, at)) held.push_back(at);
    }
    return held;
}

// A text of a link's column as a number, where it is one whole ("01", "1.0"); nothing for any other text.
std::optional<double> number_in(std::string_view text) {
    std::string_view cursor = trim(text);
    if (cursor.empty()) return std::nullopt;
    const double value = val_scan_double(cursor);
    return cursor.empty() ? std::optional<double>(value) : std::nullopt;
}

// A text of a link's column as the member that supplies it gives it to the database: a date member's as its date and
// time, a number member's (an amount too) as its number, whatever the format it is shown in; another's as it stands.
struct ColumnText {
    enum class Kind : std::uint8_t { text, number, date };
    Kind kind = Kind::text;
    std::string_view format;  // of the date, or of the amount; valid while the member's items stay
    std::string text;
};

ColumnText column_text(std::string_view widget, std::string text) {
    const std::optional<reference_rec> member = member_at(widget, 1);
    if (!member) return {.text = std::move(text)};
    const FieldType type = fld_ftype_ref(*member);
    const bool number = (type.code >= FT_INT && type.code <= FT_PACKED) || type.code == DT_CURRENCY;
    using Kind = ColumnText::Kind;
    if (type.code == DT_DATETIME)
        return {.kind = Kind::date, .format = fld_date_format(*member), .text = std::move(text)};
    return {.kind = number ? Kind::number : Kind::text, .format = type.format, .text = std::move(text)};
}

// A number as the database reads it from the member; nothing where the text holds none.
std::optional<double> number_of(const ColumnText& value) {
    if (value.kind == ColumnText::Kind::text) return number_in(value.text);
    return number_in(dm_bare_number(value.text, value.format));
}

// A date and time as the database stores one that the member gives: absent parts as the day number takes them, an
// absent time as midnight. Nothing where the text holds none.
std::optional<std::array<int, 4>> moment_of(const ColumnText& value) { return tm_moment_of(value.format, value.text); }

// Whether the save's connection writes an empty value of the member as 0: the built-in database stores it so in a
// number column, and the database manager gives it so for a number member when told to.
bool writes_empty_as_zero(const ColumnText& empty) {
    if (empty.kind == ColumnText::Kind::date) return false;
    const OnSaveConnection on_save;
    return dm_kdb_is_current() || (empty.kind == ColumnText::Kind::number && dm_converts_empty_numbers());
}

// Whether an empty value, written as 0, may name the row that the other value names: where that is 0, or may be.
bool empty_may_name_zero(const ColumnText& empty, const ColumnText& other) {
    if (!writes_empty_as_zero(empty)) return false;
    const std::optional<double> number = number_of(other);
    return number ? *number == 0 : other.kind == ColumnText::Kind::number;
}

// Whether two values of a link's column may name the same row, as the database compares them: the same text, or the
// same date or number written otherwise, which the column stores as one value. An empty one names no row, but where
// it is written as 0, the row whose value is 0. Where it cannot be told the row counts as still named: that refuses a
// save rather than leave rows naming a row that is gone.
bool may_name_same_row(const ColumnText& one, const ColumnText& other) {
    using Kind = ColumnText::Kind;
    if (trim(one.text) == trim(other.text)) return true;
    if (trim(one.text).empty()) return empty_may_name_zero(one, other);
    if (trim(other.text).empty()) return empty_may_name_zero(other, one);
    if (one.kind == Kind::date || other.kind == Kind::date) {
        const auto first = one.kind == other.kind ? moment_of(one) : std::nullopt;
        const auto second = first ? moment_of(other) : std::nullopt;
        return !second || *first == *second;
    }
    const std::optional<double> first = number_of(one);
    const std::optional<double> second = number_of(other);
    if (one.kind == Kind::text && other.kind == Kind::text) return first && second && *first == *second;
    return !first || !second || *first == *second;
}

// Whether the save writes a child row's own column, from a member of its own, with a value other than `old`: the row
// then names another parent row, or the parent's new value, and no longer the old one.
bool save_moves_child(tm_table_view_rec& child, int row, std::string_view column, const ColumnText& old) {
    const int status = bi_status(child, row);
    const bool updated = bi_saved_by_update(status);
    const bool inserted = bi_saved_by_insert(status);
    if (!updated && !inserted) return false;
    const tv_column_rec* const written =
        tv_column_find(ColumnMatch::column, column, updated ? child.update_list : child.insert_list);
    if (!written || written->flags.has(ColumnFlag::joined) || written->flags.has(ColumnFlag::left_out) ||
        !written->flags.has(ColumnFlag::widget)) {
        return false;
    }
    return !may_name_same_row(column_text(written->widget, text_at(written->widget, row)), old);
}

// The rows of the child on the form that stay naming the parent's row by `names` after the save.
std::vector<int> rows_left_below(tm_table_view_rec& child, const std::vector<ParentName>& names) {
    std::vector<int> left;
    for (int row = 1, rows = tv_rows_held(*child.object); row <= rows; ++row) {
        if (!row_holds_data(*child.object, row) || bi_status(child, row) == BI_KEY_NULLED) continue;
        const bool moved = std::ranges::any_of(names, [&](const ParentName& name) {
            return save_moves_child(child, row, name.child_column, column_text(name.parent_widget, name.old_text));
        });
        if (!moved) left.push_back(row);
    }
    return left;
}

// Whether the save gives a row of the child on the form that the database holds another parent row than the one
// `names` name: by its UPDATE, or by the INSERT that follows its DELETE where its key is saved so.
bool rows_moved_away(tm_table_view_rec& child, const std::vector<ParentName>& names) {
    for (int row = 1, rows = tv_rows_held(*child.object); row <= rows; ++row) {
        const int status = bi_status(child, row);
        if (status != BI_UPDATED && status != BI_KEY_CHANGED) continue;
        if (std::ranges::any_of(names, [&](const ParentName& name) {
                return save_moves_child(child, row, name.child_column, column_text(name.parent_widget, name.old_text));
            })) {
            return true;
        }
    }
    return false;
}

// The child's columns for `names`, bound from the parent's row at the occurrence as its own DELETE binds its old key.
std::vector<BoundColumn> naming_columns(const std::vector<ParentName>& names, int occurrence) {
    const std::string at = "[" + std::to_string(occurrence) + "]";
    std::vector<BoundColumn> where;
    for (const ParentName& name : names) where.push_back({name.child_column, "@bi(" + name.parent_widget + ")" + at});
    return where;
}

// Whether the parent's UPDATE writes the column that a name comes from.
bool update_writes(const tm_table_view_rec& parent, const ParentName& name) {
    const tv_column_rec* const written =
        name.parent_column.empty() ? nullptr
                                   : tv_column_find(ColumnMatch::column, name.parent_column, parent.update_list);
    return written && !written->flags.has(ColumnFlag::left_out) && !written->flags.has(ColumnFlag::joined);
}

// What the save's connection describes of the keys of the tables below: the rules by which their foreign keys see to
// rows that name a changed row, whether it enforces them, and the defaults that they may give. Each is read from the
// catalog once in a save, for every deleted or renamed row asks again: kept for the save's command on its connection
// alone, never for another save, which may follow a change of the tables.
class SaveCatalog {
public:
    static SaveCatalog* of_running_save() {
        static SaveCatalog catalog;
        if (!tm_command.saving) return nullptr;
        tm_drop_at_command_end([] { catalog = {}; });
        const std::uint64_t connection = save_connection_serial();
        if (catalog.connection_ != connection) {
            catalog = {};
            catalog.connection_ = connection;
        }
        return &catalog;
    }

    template <typename Read>
    KeyRule rule(ReferredRowChange change, std::string_view table, std::string_view referred,
                 std::span<const ForeignKeyColumn> columns, const Read& read) {
        std::string key = std::to_string(static_cast<int>(change));
        for (const std::string_view part : {table, referred}) key.append(1, '\0').append(part);
        for (const ForeignKeyColumn& column : columns)
            key.append(1, '\0').append(column.column).append(1, '=').append(column.referred);
        const auto [known, added] = rules_.try_emplace(std::move(key), KeyRule::none);
        if (added) known->second = read();
        return known->second;
    }
    template <typename Read>
    std::optional<bool> keys_enforced(const Read& read) {
        if (!keys_enforced_) keys_enforced_ = read();
        return *keys_enforced_;
    }
    template <typename Read>
    std::optional<std::string> column_default(std::string_view table, std::string_view column, const Read& read) {
        std::string key = std::string(table).append(1, '\0').append(column);
        const auto [known, added] = defaults_.try_emplace(std::move(key));
        if (added) known->second = read();
        return known->second;
    }

private:
    std::uint64_t connection_ = 0;  // its serial
    std::unordered_map<std::string, KeyRule> rules_;
    std::optional<std::optional<bool>> keys_enforced_;
    std::unordered_map<std::string, std::optional<std::string>> defaults_;
};

// Whether the database, as the save's connection describes it, sees to the child table's rows that name the parent's
// row when the parent's statement makes the change: a foreign key of the child on the link's columns, whose rule for
// that change deletes the rows, gives them the new key or makes them name no row.
KeyRule database_sees_to(const tm_table_view_rec& parent, const tm_table_view_rec& child,
                         const std::vector<ParentName>& names, RowChange change) {
    std::vector<ForeignKeyColumn> columns;
    for (const ParentName& name : names) columns.push_back({name.child_column, name.parent_column});
    const ReferredRowChange referred =
        change == RowChange::deleted ? ReferredRowChange::deleted : ReferredRowChange::key_changed;
    const auto read = [&] {
        const OnSaveConnection on_own;
        return dm_odb_key_rule(referred, child.table, parent.table, columns);
    };
    SaveCatalog* const catalog = SaveCatalog::of_running_save();
    return catalog ? catalog->rule(referred, child.table, parent.table, columns, read) : read();
}

// Nothing where the connection could not tell.
std::optional<bool> keys_enforced_on_save_connection() {
    const auto read = [] {
        const OnSaveConnection on_own;
        return dm_odb_keys_enforced();
    };
    SaveCatalog* const catalog = SaveCatalog::of_running_save();
    return catalog ? catalog->keys_enforced(read) : read();
}

// The cursor through which application code last deleted or updated rows of the table, where the question whether it
// saw to the rows below may be asked through it (save_connection_holds_row): the connection's default cursor, which
// runs the statements sent without one. Not the save cursor, whose declared statement the question would take.
std::string cursor_of_applications_changes(const tm_context_rec& transaction, std::string_view table) {
    const std::string cursor = cursor_changing_rows_of(table).value_or(std::string());
    return cursor == dm_default_cursor_name && cursor != transaction.save_cursor ? cursor : std::string();
}

tm_table_view_rec* record_again(const tm_context_rec& transaction, const tm_table_view_rec* wanted) {
    for (const std::unique_ptr<tm_table_view_rec>& record : transaction.table_views) {
        if (record.get() == wanted) return record.get();
    }
    return nullptr;
}

// The columns bound as `naming_columns` binds them, for the row at another occurrence.
std::vector<BoundColumn> naming_at(std::vector<BoundColumn> naming, int occurrence) {
    const std::string at = "[" + std::to_string(occurrence) + "]";
    for (BoundColumn& column : naming) column.value = column.value.substr(0, column.value.rfind('[')) + at;
    return naming;
}

void drop_rows(tm_table_view_rec& record, std::vector<int> rows);
std::vector<field_rec*> members_moving_with(const tm_table_view_rec& record);

using Row = RowsLeftToDatabase::Row;

// The rows as the form holds them now: each where its image stands now, none where its image went (its row deleted);
// a row without an image where it was found.
std::vector<int> rows_now(tm_table_view_rec& record, std::span<const Row> rows) {
    const std::unordered_map<BeforeImages::Serial, int> occurrences = bi_occurrences_of(record);
    std::vector<int> now;
    for (const Row& row : rows) {
        if (row.image == 0) {
            now.push_back(row.occurrence);
        } else if (const auto found = occurrences.find(row.image); found != occurrences.end()) {
            now.push_back(found->second);
        }
    }
    return now;
}

// The rows with their images, to be found again after rows before them came or went. A fetched row that has not
// changed takes its image now, as its first change would.
std::vector<Row> rows_with_images(tm_table_view_rec& record, const std::vector<int>& rows) {
    for (const int row : rows) {
        if (!record.images.live(row) && bi_in_ranges(record.images.ranges, row)) save_bi(record, row);
    }
    std::unordered_map<int, BeforeImages::Serial> serials;
    for (const auto& [serial, occurrence] : bi_occurrences_of(record)) serials.emplace(occurrence, serial);
    std::vector<Row> found;
    for (const int row : rows) {
        const auto image = serials.find(row);
        found.push_back({row, image == serials.end() ? 0 : image->second});
    }
    return found;
}

// The parent's value as the child's member is to show it: a date in the member's own date format; a number as the
// member writes one, or bare, as the database gives it, for a text; any other as it stands. A text for a date, or a
// number for one, is not taken; none (an empty text) is taken by any. Answers whether the member took it.
bool put_as_shown(const reference_rec& member, std::string_view widget, const ColumnText& value) {
    using Kind = ColumnText::Kind;
    const ColumnText own = column_text(widget, {});
    if (value.text.empty() || (own.kind == value.kind && own.format == value.format))
        return fld_put_ref(member, value.text) == 0;
    if (own.kind == Kind::date) {
        const std::optional<DateTime> date =
            value.kind == Kind::date ? val_date_parse(value.format, value.text) : std::nullopt;
        return date && fld_put_ref(member, val_date_format(own.format, *date)) == 0;
    }
    if (value.kind == Kind::number) {
        const std::string bare = dm_bare_number(value.text, value.format);
        if (!number_in(bare)) return false;
        return (own.kind == Kind::number ? fld_put_amount_ref(member, bare) : fld_put_ref(member, bare)) == 0;
    }
    return fld_put_ref(member, value.text) == 0;
}

// Where what the save writes waits for a commit: the transaction whose rollback gives the rows below their old values
// back, and the name in it of the cursor whose connection holds what the database did to them.
struct WaitingSave {
    const void* connection = nullptr;
    std::string cursor;
};

// `ran`: the cursor that ran the row's statement (empty: the save cursor). Where each cursor has a connection of its
// own, the rows below were renamed there, and only that connection's commit keeps them so.
std::optional<WaitingSave> save_waiting_for_commit(const tm_context_rec& transaction, std::string_view ran) {
    if (!save_writes_wait_for_commit()) return std::nullopt;
    return WaitingSave{save_connection(), std::string(save_cursor_key(ran.empty() ? transaction.save_cursor : ran))};
}

// A member of a row below that shows the old value takes the new one, with the marks it had, and its image then holds
// what it shows; where the save waits for a commit, what it showed is kept for a rollback.
void rename_member(tm_table_view_rec& record, int row, std::string_view widget, const ColumnText& old,
                   const ColumnText& value, const WaitingSave* waiting) {
    const std::optional<reference_rec> member = member_at(widget, row);
    if (!member) return;
    std::string before = ref_get_text(*member);
    const ColumnText shown = column_text(widget, before);
    if (trim(shown.text) == trim(value.text) || !may_name_same_row(shown, old)) return;
    {
        const KeptMarks marks(*member);
        if (!put_as_shown(*member, widget, value)) return;
    }
    const std::string after = ref_get_text(*member);
    if (waiting) {
        bi_keep_renamed(record, row, waiting->connection, waiting->cursor,
                        {std::string(widget), std::move(before), after});
    }
    bi_take_value(record, row, widget, after);
}

// The members of the record that show the child's column, and that a save writes from the form.
std::vector<std::string> members_showing(const tm_table_view_rec& record, std::string_view column) {
    std::vector<std::string> widgets;
    for (const ColumnList* list : {&record.select_list, &record.key_list}) {
        for (const tv_column_rec& entry : *list) {
            if (!entry.flags.has(ColumnFlag::widget) || entry.flags.has(ColumnFlag::joined) ||
                !equals_caseless(entry.column, column) || std::ranges::find(widgets, entry.widget) != widgets.end()) {
                continue;
            }
            widgets.push_back(entry.widget);
        }
    }
    return widgets;
}

// The table views of the record's server view, the record first.
std::vector<const tm_table_view_rec*> server_view_of(const tm_table_view_rec& record) {
    std::vector<const tm_table_view_rec*> views{&record};
    const tm_table_view_rec* const head = record.server_view ? record.server_view : &record;
    for (const std::unique_ptr<tm_table_view_rec>& other : record.transaction->table_views) {
        const tm_table_view_rec* const own_head = other->server_view ? other->server_view : other.get();
        if (other.get() != &record && other->object && own_head == head) views.push_back(other.get());
    }
    return views;
}

// The record's server view, then the other table views of its transaction whose arrays scroll in one ring with an
// array of one of those, or of such a view in turn (a group that the form ties them into): a row that goes into or out
// of the server view's arrays takes their row at that occurrence with it, and their images must follow, as rows
// leaving the form or coming back to it, never as rows deleted or inserted.
std::vector<const tm_table_view_rec*> views_moving_with(const tm_table_view_rec& record) {
    std::vector<const tm_table_view_rec*> views = server_view_of(record);
    for (std::size_t next = 0; next < views.size(); ++next) {
        if (!views[next]->object) continue;
        for (const field_rec* const member : views[next]->object->members) {
            if (!member->scroll) continue;
            for (const scroll_rec* const in_ring : scrl_ring(*member->scroll)) {
                const table_view_rec* const view = in_ring->field ? in_ring->field->table_view : nullptr;
                if (!view || std::ranges::any_of(views, [&](const auto* known) { return known->object == view; }))
                    continue;
                for (const std::unique_ptr<tm_table_view_rec>& other : record.transaction->table_views) {
                    if (other->object == view) views.push_back(other.get());
                }
            }
        }
    }
    return views;
}

bool is_word_wrapped(const field_rec& member) {
    const std::optional<reference_rec> reference = ref_from_field(member, 1);
    return reference && reference->is_word_wrapped();
}

// Whether the member holds a row of its own at `row`: a word-wrapped member's one text belongs to the first row, and
// its lines are no rows.
bool holds_row(const field_rec& member, int row) { return row == 1 || !is_word_wrapped(member); }

// The arrays of a server view that no group ties together, each of which a row goes into or out of apart. Each table
// view's images and the rows below it move once, with the first of its arrays that the transaction manager hears take
// the change; a heard change of a grouped array moves those of every table view with an array in its group. So each
// table view whose images no heard change has moved yet hears its first array that holds the row; every other array
// follows unheard, as do the arrays that scroll with one moved already.
//
// The table views whose arrays scroll in one ring with the server view's (views_moving_with) lose or take the row too.
// Their arrays move unheard, for a heard change of one would move again the images of the table views in its group
// that moved already; their images then move once (`shift`: -1 for a row that goes, 1 for one that comes), unless a
// heard change of a group that they are in moved them. A row of theirs that goes is forgotten by drop_row.
class UngroupedArrays {
public:
    using Change = std::function<bool(field_rec&, bool heard)>;

    explicit UngroupedArrays(int shift) : shift_(shift) {}

    // Where no group ties the record's arrays. Answers whether the record's own first array took the change; a member
    // of another table view that refuses it is left as it is.
    bool each(tm_table_view_rec& record, int row, const Change& change) { return move(record, row, change); }
    // The arrays of the record's server view that the group of `grouped` does not tie, after a row went into or out of
    // that group (heard there).
    void outside_group(tm_table_view_rec& record, int row, const field_rec& grouped, const Change& change) {
        const sync_group_rec* const group = fld_sync_group_of(grouped);
        for (const field_rec* const member : members_moving_with(record)) {
            if (fld_sync_group_of(*member) == group) note_moved(*member, true);
        }
        move(record, row, change);
    }

private:
    bool move(tm_table_view_rec& record, int row, const Change& change) {
        const std::vector<const tm_table_view_rec*> moving = views_moving_with(record);
        const auto beside = moving.begin() + static_cast<std::ptrdiff_t>(server_view_of(record).size());
        const std::span<const tm_table_view_rec* const> views(moving.begin(), beside);
        for (const tm_table_view_rec* const view : views) {
            if (std::ranges::find(shifted_, view->object) != shifted_.end()) continue;
            const std::vector<field_rec*>& members = view->object->members;
            const auto heard = std::ranges::find_if(
                members, [&](const field_rec* member) { return holds_row(*member, row) && !moved(*member); });
            if (heard != members.end() && !once(**heard, true, change) && view == &record) return false;
        }
        const ScopedValue unheard(database_hook, DatabaseHook{});
        for (const tm_table_view_rec* const view : moving) {
            for (field_rec* const member : view->object->members) {
                if (holds_row(*member, row)) once(*member, false, change);
            }
        }
        for (const tm_table_view_rec* const view : std::span(beside, moving.end())) {
            if (std::ranges::find(shifted_, view->object) != shifted_.end()) continue;
            shifted_.push_back(view->object);
            if (tm_table_view_rec* const other = record_again(*record.transaction, view))
                tm_rows_moved(*other, row, shift_);
        }
        return true;
    }
    bool once(field_rec& member, bool heard, const Change& change) {
        if (moved(member)) return false;
        const bool changed = change(member, heard);
        note_moved(member, heard);
        return changed;
    }
    bool moved(const field_rec& member) const {
        return std::ranges::find(moved_fields_, &member) != moved_fields_.end() ||
               (member.scroll && std::ranges::find(moved_, member.scroll) != moved_.end());
    }
    // The member and the arrays that scroll with it have moved; heard, so have the images of its table view and of
    // each table view with an array in its group.
    void note_moved(const field_rec& member, bool heard) {
        moved_fields_.push_back(&member);
        if (member.scroll) std::ranges::copy(scrl_ring(*member.scroll), std::back_inserter(moved_));
        if (!heard) return;
        shifted_.push_back(member.table_view);
        if (const sync_group_rec* const group = fld_sync_group_of(member)) {
            for (const field_rec* const other : group->members) shifted_.push_back(other->table_view);
        }
    }

    int shift_;
    std::vector<const scroll_rec*> moved_;
    std::vector<const field_rec*> moved_fields_;
    std::vector<const table_view_rec*> shifted_;  // whose images have moved
};

// A word-wrapped member's text goes whole with its row; heard, as a row deleted from it.
bool drop_wrapped_text(field_rec& member, bool heard) {
    if (heard && sm_o_doccur(member.number(), 1, 1) < 1) return false;
    const ScopedValue unheard(database_hook, DatabaseHook{});
    const std::optional<reference_rec> reference = ref_from_field(member, 1);
    return reference && fld_clear_ref(*reference) == 0;
}

// How one array drops the row: a word-wrapped member's whole text goes with the first row.
std::function<bool(field_rec&, bool heard)> dropping(int row) {
    return [row](field_rec& member, bool heard) {
        if (!holds_row(member, row)) return true;
        return is_word_wrapped(member) ? drop_wrapped_text(member, heard) : sm_o_doccur(member.number(), row, 1) >= 1;
    };
}

// A row of the record's server view whose arrays no group ties together, dropped from each array (UngroupedArrays).
// Nothing where the record's first array refuses. Whether the row was dropped.
bool drop_ungrouped_row(tm_table_view_rec& record, int row) {
    return UngroupedArrays(-1).each(record, row, dropping(row));
}

// A row of the record's server view dropped from the group that ties its arrays, and from each array that the group
// does not tie. Whether the row was dropped.
bool drop_grouped_row(tm_table_view_rec& record, int row, const field_rec& grouped) {
    if (sm_o_doccur(grouped.number(), row, 1) < 1) return false;
    UngroupedArrays(-1).outside_group(record, row, grouped, dropping(row));
    return true;
}

// The deletion numbers after `numbered` went with rows that the database deleted itself, whose images are gone: a save
// visits no row under them, and the next row deleted takes the first of them. They stay taken where a rollback of
// saves kept for it still tells rows apart by them.
void forget_numbers_dropped(tm_table_view_rec& record, std::int32_t numbered) {
    BeforeImages& images = record.images;
    for (std::int32_t number = numbered + 1; number <= images.deleted_count; ++number) {
        const auto maps = [&](const bi_uncommitted_rec& kept) { return kept.deletion_numbers.contains(number); };
        if (images.deleted(number) || std::ranges::any_of(record.uncommitted, maps)) return;
    }
    images.deleted_count = std::min(images.deleted_count, numbered);
}

// Deleting rows of the record from the form made them rows to delete, under the deletion numbers after `numbered`:
// the database has seen to them, or, for a table view beside the one whose rows it deleted in a server view, keeps
// them. Nothing is left to delete of them, and the rows below them go too.
void forget_rows_dropped(tm_table_view_rec& record, std::int32_t numbered) {
    for (std::int32_t number = numbered + 1; number <= record.images.deleted_count; ++number) {
        if (const bi_image_rec* const image = record.images.deleted(number)) record.images.remove(*image);
        for (tm_table_view_rec* const child : tv_child_records(record)) {
            if (child->parenting_occurrence != -number || !child->object) continue;
            child->parenting_occurrence = 0;
            std::vector<int> below(static_cast<std::size_t>(tv_rows_held(*child->object)));
            std::iota(below.begin(), below.end(), 1);
            drop_rows(*child, std::move(below));
        }
    }
    forget_numbers_dropped(record, numbered);
}

// A row of the record dropped from the form, with what it leaves below it: the rows of its own child table views.
// Its arrays move as one, grouped for their server view, or each where they are not; so does the same row of each
// other table view of the server view.
void drop_row(tm_table_view_rec& record, int row) {
    const auto grouped = [](const field_rec* member) { return fld_sync_group_of(*member) != nullptr; };
    const auto member = std::ranges::find_if(record.object->members, grouped);
    std::vector<std::pair<tm_table_view_rec*, std::int32_t>> numbered;
    for (const tm_table_view_rec* const view : views_moving_with(record)) {
        if (tm_table_view_rec* const found = record_again(*record.transaction, view))
            numbered.emplace_back(found, found->images.deleted_count);
    }
    if (member == record.object->members.end() ? !drop_ungrouped_row(record, row)
                                               : !drop_grouped_row(record, row, **member)) {
        return;
    }
    for (const auto& [view, count] : numbered) forget_rows_dropped(*view, count);
}

void drop_rows(tm_table_view_rec& record, std::vector<int> rows) {
    std::ranges::sort(rows, std::greater<>());
    for (const int row : rows) drop_row(record, row);
}

// Where the row's statement renames it, the values that the database gives the rows below by the key's rule: the row's
// own as the form holds them (cascade), or none (set null). None where it gives them their columns' defaults, which the
// form does not know.
std::vector<RowsLeftToDatabase::NewName> new_names_of(const std::vector<ParentName>& names, RowChange change,
                                                      KeyRule rule, int occurrence) {
    std::vector<RowsLeftToDatabase::NewName> renamed;
    if (change == RowChange::deleted || (rule != KeyRule::cascade && rule != KeyRule::set_null)) return renamed;
    for (const ParentName& name : names) {
        std::string text = rule == KeyRule::cascade ? text_at(name.parent_widget, occurrence) : std::string();
        renamed.push_back({name.child_column, name.parent_widget, name.old_text, std::move(text), name.parent_widget});
    }
    return renamed;
}

// The defaults that a key's rule gives the child's columns for `names`, as the database describes them (its text for
// each, as the database gives it); nothing where one of them is not known.
std::optional<std::vector<RowsLeftToDatabase::NewName>> defaults_given(const tm_table_view_rec& child,
                                                                       const std::vector<ParentName>& names) {
    std::vector<RowsLeftToDatabase::NewName> given;
    SaveCatalog* const catalog = SaveCatalog::of_running_save();
    for (const ParentName& name : names) {
        const auto read = [&] {
            const OnSaveConnection on_own;
            return dm_odb_column_default(child.table, name.child_column);
        };
        std::optional<std::string> value =
            catalog ? catalog->column_default(child.table, name.child_column, read) : read();
        if (!value) return std::nullopt;
        given.push_back({name.child_column, name.parent_widget, name.old_text, std::move(*value), {}});
    }
    return given;
}

// Whether the defaults name the renamed row itself: each is its new value, or the value it keeps, for that column.
bool defaults_name_the_row(std::span<const RowsLeftToDatabase::NewName> defaults,
                           std::span<const RowsLeftToDatabase::NewName> followed) {
    return std::ranges::all_of(defaults, [&](const RowsLeftToDatabase::NewName& given) {
        const auto same_column = [&](const auto& name) {
            return equals_caseless(name.child_column, given.child_column);
        };
        const auto row = std::ranges::find_if(followed, same_column);
        const ColumnText value = row == followed.end() ? column_text(given.parent_widget, given.old_text)
                                                       : column_text(row->value_widget, row->text);
        return may_name_same_row(column_text(given.value_widget, given.text), value);
    });
}

// Where the key's rule gives the rows below a renamed row their columns' defaults: the values that they take, the
// defaults (none where one is not known), with which they name another row and leave the form; or, where the defaults
// are the row's new values, those that they would follow it by (`followed`), with which they stay.
std::vector<RowsLeftToDatabase::NewName> defaults_taken(const tm_table_view_rec& child,
                                                        const std::vector<ParentName>& names,
                                                        std::vector<RowsLeftToDatabase::NewName> followed,
                                                        bool& leave_form) {
    std::optional<std::vector<RowsLeftToDatabase::NewName>> defaults = defaults_given(child, names);
    leave_form = !defaults || !defaults_name_the_row(*defaults, followed);
    if (!leave_form) return followed;
    return defaults.value_or(std::vector<RowsLeftToDatabase::NewName>{});
}

// A table view below a row through a sequential link, whose rows on the form belong to that row, with the values of
// the row that they name it by.
struct ViewBelow {
    std::vector<ParentName> names;
    tm_table_view_rec* view = nullptr;
};

// The table views below the record's row at the occurrence that show its rows below it; `elsewhere`: those that show
// the rows below another of its rows, or none, so that the rows below this one are not on the form.
std::vector<ViewBelow> views_below(tm_table_view_rec& record, int occurrence, bool elsewhere = false) {
    std::vector<ViewBelow> below;
    const tm_context_rec* const transaction = record.transaction;
    const screen_rec* const screen = transaction ? find_screen(transaction->screen) : nullptr;
    if (!screen || occurrence == 0) return below;
    for (field_rec* const link : screen_links(*screen)) {
        const std::optional<std::string> link_type = link_prop_text(*link, DM_LTYPE);
        if (!link_type || rt_compare_caseless(*link_type, "seq") != 0) continue;
        const std::optional<std::string> child = link_child_of(record.name, *link);
        if (!child) continue;
        const std::vector<ParentName> names = names_of_row(*link, record, occurrence);
        for (const std::unique_ptr<tm_table_view_rec>& other : transaction->table_views) {
            if (other->name == *child && (other->parenting_occurrence == occurrence) != elsewhere && other->object)
                below.push_back({names, other.get()});
        }
    }
    return below;
}

// The new value that the database gives the record's rows for a value that the rows below them name them by: the one
// of the renamed column that supplies it; nothing where none does.
const RowsLeftToDatabase::NewName* renaming_of(const tm_table_view_rec& record, const ParentName& name,
                                               std::span<const RowsLeftToDatabase::NewName> renamed) {
    for (const RowsLeftToDatabase::NewName& given : renamed) {
        const std::vector<std::string> showing = members_showing(record, given.child_column);
        if ((!name.parent_column.empty() && equals_caseless(name.parent_column, given.child_column)) ||
            std::ranges::find(showing, name.parent_widget) != showing.end()) {
            return &given;
        }
    }
    return nullptr;
}

// The new values that a key's rule gives rows that name a renamed row by `names`: those of its renamed columns among
// them (cascade), or none for all of them (set null). Nothing where they name it by none of those, or by another
// rule.
std::vector<RowsLeftToDatabase::NewName> names_taken_from(const tm_table_view_rec& record,
                                                          const std::vector<ParentName>& names,
                                                          std::span<const RowsLeftToDatabase::NewName> renamed,
                                                          KeyRule rule) {
    using NewName = RowsLeftToDatabase::NewName;
    const auto renaming = [&](const ParentName& name) { return renaming_of(record, name, renamed); };
    std::vector<NewName> taken;
    if ((rule != KeyRule::cascade && rule != KeyRule::set_null) || std::ranges::none_of(names, renaming)) return taken;
    for (const ParentName& name : names) {
        const NewName* const given = renaming(name);
        if (rule == KeyRule::set_null) {
            taken.push_back({name.child_column, name.parent_widget, name.old_text, {}, name.parent_widget});
        } else if (given) {
            taken.push_back({name.child_column, name.parent_widget, name.old_text, given->text, given->value_widget});
        }
    }
    return taken;
}

// Of the rows below, those that came from the database: only those does its key give their columns' defaults. A row
// that the form put there is written with the values that it names the row by now.
void keep_rows_from_database(tm_table_view_rec& record, std::vector<Row>& rows) {
    std::erase_if(rows, [&](const Row& row) { return !bi_in_ranges(record.images.ranges, row.occurrence); });
}

// Whether the save writes a row below, that the database gives its key's defaults, by a statement that would not
// follow them: one that names the row by a column of the link, or writes one, with the value of the row above (through
// the join), or where the defaults (`defaults`, empty where they are not known) cannot be shown. It would name or
// write the old values, which the database no longer holds.
bool written_without_defaults(tm_table_view_rec& child, int row, const std::vector<ParentName>& names,
                              std::span<const RowsLeftToDatabase::NewName> defaults) {
    const int status = bi_status(child, row);
    if (status != BI_UPDATED && status != BI_KEY_CHANGED) return false;
    const bool updated = bi_saved_by_update(status);
    return std::ranges::any_of(names, [&](const ParentName& name) {
        return std::ranges::any_of(std::array{&child.key_list, updated ? &child.update_list : &child.insert_list},
                                   [&](const ColumnList* list) {
                                       const tv_column_rec* const entry =
                                           tv_column_find(ColumnMatch::column, name.child_column, *list);
                                       return entry && !entry->flags.has(ColumnFlag::left_out) &&
                                              (entry->flags.has(ColumnFlag::joined) || defaults.empty());
                                   });
    });
}

// Whether the last of `tables`, joined table by table to rows of the first that name the record's row by `naming`
// (bound to its before images), holds such rows: on the save's connection, or through the cursor of application code
// that changed rows of that table during the command, where only it may see what that code did
// (cursor_of_applications_changes). Where the question cannot be asked or answered, it does.
bool rows_still_naming_through(tm_table_view_rec& record, std::span<const JoinedTable> tables,
                               std::span<const BoundColumn> naming) {
    const ScopedValue binding_its_images(record.transaction->current, &record);
    const std::string seeing = cursor_of_applications_changes(*record.transaction, tables.back().table);
    return save_connection_holds_row_through(tables, naming, seeing).value_or(true);
}

// Whether the table of `below`, asked by the old values of the record's row at the occurrence, holds rows that name it
// so (rows_still_naming_through).
bool rows_still_naming(tm_table_view_rec& record, int occurrence, const ViewBelow& below) {
    const JoinedTable table{below.view->table, {}};
    return rows_still_naming_through(record, std::span(&table, 1), naming_columns(below.names, occurrence));
}

// Whether application code that deleted or updated rows of the table of `below` during the command saw to those that
// name the record's row at the occurrence: the table holds none of them now (rows_still_naming).
bool application_saw_to(tm_table_view_rec& record, int occurrence, const ViewBelow& below) {
    return application_changed_rows_of(below.view->table) && !rows_still_naming(record, occurrence, below);
}

// Of the rows that the form holds of `child` as the database holds them (the rows fetched onto it, and those deleted
// from it; rows that it added are not in the database), the keys by which they are told apart from the other rows that
// name the row above by its old values `names`: their key columns, bound to their images as their DELETEs bind them
// (an empty one, which another program may have stored, looked for as NULL as they look for it). A
// column that the key takes from the row above is bound to the value that the row's image holds of it, and the
// database compares it with the table's, as it compares the values that name the row: a row whose image holds another
// value (not the same one written otherwise, a number as text) names another row, and leaves out none of those. A row
// on the form whose whole key comes from the row above is left out by none: the form judges it where it stands.
// Nothing where a row deleted from the form names the row by its whole key, the very texts of `names`: no other row can
// name it so, and its DELETE takes that one away.
std::optional<std::vector<std::vector<BoundColumn>>> own_keys_held_below(tm_table_view_rec& child,
                                                                         const std::vector<ParentName>& names) {
    std::vector<int> held;
    for (const bi_range_rec& range : child.images.ranges) {
        for (int row = std::max(range.first, 1); row <= range.last; ++row) held.push_back(row);
    }
    for (int number = 1; number <= child.images.deleted_count; ++number) {
        if (child.images.deleted(number)) held.push_back(-number);
    }
    const ScopedValue reading_its_images(child.transaction->current, &child);
    std::vector<std::vector<BoundColumn>> keys;
    for (const int row : held) {
        std::optional<std::vector<BoundColumn>> key = row_old_key_as_found(child, row);
        if (!key) continue;
        bool own = false;
        bool bound = true;
        bool named_as_written = true;
        for (BoundColumn& value : *key) {
            const tv_column_rec* const entry = tv_column_find(ColumnMatch::column, value.column, child.key_list);
            if (!entry || !entry->flags.has(ColumnFlag::joined)) {
                own = true;
                continue;
            }
            const auto name = std::ranges::find_if(
                names, [&](const ParentName& name) { return equals_caseless(name.child_column, value.column); });
            const char* const text = sm_bi_getval(value.value.c_str());
            if (!text || trim(text).empty()) {
                bound = false;
                break;
            }
            if (name == names.end() || trim(name->old_text) != trim(text)) named_as_written = false;
            // The image's value, not the row above's as the question would read the member.
            value.value = bound_literal(trim(text));
        }
        if (!bound) continue;
        if (!own && row < 0 && named_as_written) return std::nullopt;
        if (own || row < 0) keys.push_back(std::move(*key));
    }
    return keys;
}

// Whether the table of `below` holds rows that name the record's row at the occurrence by its old values other than
// those that the form holds of it, which are judged where they stand (own_keys_held_below): rows never fetched onto the
// form, which the save would leave naming a row no longer there where no key of theirs sees to them.
bool rows_not_on_form_still_naming(tm_table_view_rec& record, int occurrence, const ViewBelow& below,
                                   std::vector<std::vector<BoundColumn>> held) {
    const JoinedTable table{below.view->table, {}, std::move(held)};
    const ScopedValue binding_their_images(tm_command.images_of_members, below.view);
    return rows_still_naming_through(record, std::span(&table, 1), naming_columns(below.names, occurrence));
}
// A table that holds no row naming it holds none besides the form's: the rows that the form holds are not looked at.
bool rows_not_on_form_still_naming(tm_table_view_rec& record, int occurrence, const ViewBelow& below) {
    if (!rows_still_naming(record, occurrence, below)) return false;
    std::optional<std::vector<std::vector<BoundColumn>>> held = own_keys_held_below(*below.view, below.names);
    return held && rows_not_on_form_still_naming(record, occurrence, below, std::move(*held));
}

// Where the child holds none of the rows below the record's row at the occurrence that stay there (all deleted or
// emptied, or none fetched), and a key of theirs is said to see to them: the rows that the form never fetched, to be
// looked for once the row's statement ran, as those on the form are, for a source may describe a rule that it does
// not enforce. The rows that the form holds are left out of that question by their keys: their own statements come
// later in the save (a parent's DELETE comes first), or came before. Nothing where the table holds none besides them.
std::optional<RowsLeftToDatabase> never_fetched_left_to_database(tm_table_view_rec& record, int occurrence,
                                                                 const ViewBelow& below) {
    tm_table_view_rec& child = *below.view;
    if (below.names.empty() || !rows_still_naming(record, occurrence, below)) return std::nullopt;
    std::optional<std::vector<std::vector<BoundColumn>>> held = own_keys_held_below(child, below.names);
    if (!held || !rows_not_on_form_still_naming(record, occurrence, below, *held)) return std::nullopt;
    RowsLeftToDatabase asked;
    asked.child = child.name;
    asked.table = child.table;
    asked.naming = naming_columns(below.names, occurrence);
    asked.record = &child;
    asked.unless = std::move(*held);
    return asked;
}

// What the database's key does to the rows below a row that the row's statement changes so: a key that deletes them
// with a deleted row deletes them; any other that sees to them updates them.
RowChange change_by(KeyRule rule, RowChange change) {
    return change == RowChange::deleted && rule == KeyRule::cascade ? RowChange::deleted : RowChange::renamed;
}

// Rows of a table below `view` that name the rows of `view` which name a row above by `names`, where they name them by
// some of those same values: the values that they name that row by in turn (those of `names` that their link's
// columns take), and all of the link's own columns, by which the database describes their key on `view`.
struct NamesThrough {
    tm_table_view_rec* view = nullptr;
    std::vector<ParentName> names;
    std::vector<ParentName> own;
};

std::vector<NamesThrough> names_through(const tm_table_view_rec& view, const std::vector<ParentName>& names) {
    std::vector<NamesThrough> through;
    const tm_context_rec* const transaction = view.transaction;
    const screen_rec* const screen = transaction ? find_screen(transaction->screen) : nullptr;
    if (!screen) return through;
    for (field_rec* const link : screen_links(*screen)) {
        const std::optional<std::string> link_type = link_prop_text(*link, DM_LTYPE);
        const std::optional<std::string> child = link_child_of(view.name, *link);
        if (!link_type || rt_compare_caseless(*link_type, "seq") != 0 || !child) continue;
        NamesThrough below;
        for (int n = 0;; ++n) {
            const std::optional<std::string> text = link_prop_text(*link, DM_RELATIONS, n);
            if (!text) break;
            const std::optional<Relation> relation = tm_split_relation(*text);
            if (!relation || relation->op != "join" || relation->parent_kind != ParentSide::column) continue;
            below.own.push_back({relation->child, relation->parent, {}, {}});
            const auto named = std::ranges::find_if(
                names, [&](const ParentName& name) { return equals_caseless(name.child_column, relation->parent); });
            if (named != names.end())
                below.names.push_back({relation->child, named->parent_column, named->parent_widget, named->old_text});
        }
        if (below.own.empty()) continue;
        for (const std::unique_ptr<tm_table_view_rec>& other : transaction->table_views) {
            if (other->name == *child && other->object) below.view = other.get();
        }
        if (below.view) through.push_back(std::move(below));
    }
    return through;
}

// Rows further below rows that are not on the form, which the database sees to when the record's row at the
// occurrence changes (`change`: what it does to them): rows of the tables below them that name them by values of
// that row (names_through) go by their own key's rule in turn, and where none sees to them, the table is asked for rows
// that name those rows, the ones that the change reaches: `through` holds the tables from the first level below the
// row's own rows down to `view`, joined by their links' columns, the first's rows named by the row's old values
// (`naming`, as rows_still_naming names them). Rows that name other rows of those tables are left alone.
// Where `asked_after` is given, a table whose rows a key is said to see to, and that name the record's row by values of
// its own (which their link takes from the rows above them), is added to it where it holds some, to be asked once the
// row's statement ran whether rows still name the row so, as the first level is: once the database has seen to the
// rows above them, nothing else tells whether it saw to these.
std::optional<RowsBelowRefusal> rows_further_off_the_form_still_naming(
    tm_table_view_rec& record, int occurrence, const std::vector<BoundColumn>& naming,
    const std::vector<JoinedTable>& through, const tm_table_view_rec& view, const std::vector<ParentName>& names,
    RowChange change, const std::function<bool(const ParentName&)>& taken, std::vector<RowsLeftToDatabase>* asked_after,
    int depth = 0) {
    if (depth > tm_max_walk_depth) return std::nullopt;
    for (NamesThrough& below : names_through(view, names)) {
        tm_table_view_rec& other = *below.view;
        // Rows below rows that go name nothing, whatever they name them by; below rows that are renamed, only those
        // that name them by a value taken away.
        if (change != RowChange::deleted && std::ranges::none_of(below.names, taken)) continue;
        std::vector<JoinedTable> joined = through;
        JoinedTable& own = joined.emplace_back(JoinedTable{other.table, {}});
        for (const ParentName& name : below.own) own.columns.emplace_back(name.child_column, name.parent_column);
        const KeyRule rule = database_sees_to(view, other, below.own, change);
        if (rule != KeyRule::none) {
            // Rows of it that the form holds are judged where they stand, their own statements later in the save;
            // they are looked at only where the table holds rows that name the row so.
            std::vector<BoundColumn> own_naming = naming_columns(below.names, occurrence);
            const JoinedTable alone{other.table, {}};
            std::optional<std::vector<std::vector<BoundColumn>>> held =
                asked_after && !below.names.empty() &&
                        rows_still_naming_through(record, std::span(&alone, 1), own_naming)
                    ? own_keys_held_below(other, below.names)
                    : std::nullopt;
            if (held) {
                const JoinedTable beside{other.table, {}, *held};
                const ScopedValue binding_their_images(tm_command.images_of_members, &other);
                if (rows_still_naming_through(record, std::span(&beside, 1), own_naming)) {
                    RowsLeftToDatabase& asked = asked_after->emplace_back();
                    asked.child = other.name;
                    asked.table = other.table;
                    asked.naming = std::move(own_naming);
                    asked.record = &other;
                    asked.unless = std::move(*held);
                }
            }
            if (std::optional<RowsBelowRefusal> refused =
                    rows_further_off_the_form_still_naming(record, occurrence, naming, joined, other, below.names,
                                                           change_by(rule, change), taken, asked_after, depth + 1)) {
                return refused;
            }
            continue;
        }
        if (rows_still_naming_through(record, joined, naming)) return RowsBelowRefusal{other.name};
    }
    return std::nullopt;
}

// Rows of the child below the record's row at the occurrence that the form does not show (deleted from it, or never
// fetched onto it), which the database sees to by `rule` when the row's statement makes `change`: the rows below them,
// which go or are renamed with them in turn, are asked for in the database by way of them, as
// rows_further_off_the_form_still_naming asks, and, where `asked_after` is given, the tables further down whose rows
// name the row by values of its own are added to it, to be asked once the row's statement ran. The child's rows on the
// form are left out: the rows below those are judged where they stand. `taken` tells whether a value that they name
// the row by is one taken away.
std::optional<RowsBelowRefusal> rows_below_rows_not_shown(tm_table_view_rec& record, int occurrence,
                                                          const tm_table_view_rec& child,
                                                          const std::vector<ParentName>& names, RowChange change,
                                                          KeyRule rule,
                                                          const std::function<bool(const ParentName&)>& taken,
                                                          std::vector<RowsLeftToDatabase>* asked_after) {
    JoinedTable table{child.table, {}, {}};
    for (const int row : rows_holding_data(*child.object)) {
        if (std::optional<std::vector<BoundColumn>> key = row_key_on_form(child, row))
            table.unless.push_back(std::move(*key));
    }
    return rows_further_off_the_form_still_naming(record, occurrence, naming_columns(names, occurrence),
                                                  {std::move(table)}, child, names, change_by(rule, change), taken,
                                                  asked_after);
}

// Whether rows below the record's row at the occurrence that are not on the form (their table view shows the rows below
// another row, or none) would go on naming it by values that the row's statement takes away from it: no foreign key of
// their table sees to them, and the table holds some besides the rows that the form holds of it, which are judged where
// they stand (rows_not_on_form_still_naming); and so, level by level, for the rows below those that a key sees to.
// `taken` tells whether a value that they name it by is one taken away. Without `keys_see_to` no key is asked: the
// row's statement is one that would lose the rows to a deleting rule. Where a key is said to see to them and the table
// holds some, it is added to `asked_after`, to be asked once the row's statement ran whether rows still name the row by
// its old values, as for the rows on the form: a source may describe a rule that it does not enforce. A table that
// holds none has nothing to ask after, nor to refuse a save for whose statements commit as they run.
std::optional<RowsBelowRefusal> rows_off_the_form_still_naming(tm_table_view_rec& record, int occurrence,
                                                               RowChange change,
                                                               const std::function<bool(const ParentName&)>& taken,
                                                               std::vector<RowsLeftToDatabase>& asked_after,
                                                               bool keys_see_to = true) {
    for (const ViewBelow& below : views_below(record, occurrence, true)) {
        tm_table_view_rec& other = *below.view;
        if (below.names.empty() || std::ranges::none_of(below.names, taken)) continue;
        const KeyRule rule = keys_see_to ? database_sees_to(record, other, below.names, change) : KeyRule::none;
        if (rule != KeyRule::none) {
            RowsLeftToDatabase asked;
            asked.child = other.name;
            asked.table = other.table;
            asked.naming = naming_columns(below.names, occurrence);
            asked.record = &other;
            asked.kept_by_database =
                change == RowChange::deleted && (rule == KeyRule::set_null || rule == KeyRule::set_default);
            std::vector<RowsLeftToDatabase> deeper;
            if (std::optional<RowsBelowRefusal> refused = rows_further_off_the_form_still_naming(
                    record, occurrence, asked.naming, {JoinedTable{other.table, {}}}, other, below.names,
                    change_by(rule, change), taken, &deeper)) {
                return refused;
            }
            // A table that holds none has nothing to ask after, nor to refuse a save for whose statements commit as
            // they run; rows further below may still name the row by values of its own.
            if (rows_still_naming(record, occurrence, below)) asked_after.push_back(std::move(asked));
            std::ranges::move(deeper, std::back_inserter(asked_after));
            continue;
        }
        if (rows_not_on_form_still_naming(record, occurrence, below)) return RowsBelowRefusal{other.name};
    }
    return std::nullopt;
}

// Rows below a row of the record that the database deletes with the row above it (`renamed` empty), or renames as
// `renamed` says, that the form does not hold: where a key of theirs sees to them, the rows below them are asked for by
// way of them (rows_below_rows_not_shown); where none does and the form holds none of them that stay (`none_left`),
// those that the form never fetched would name a row no longer there (rows_not_on_form_still_naming), unless they name
// it by no renamed value. The form's own rows are judged by the caller. Tables further down to be asked once the row's
// statement ran are added to `asked_after`.
std::optional<RowsBelowRefusal> rows_not_shown_refusal(tm_table_view_rec& record, int occurrence,
                                                       const ViewBelow& below, bool none_left,
                                                       std::span<const RowsLeftToDatabase::NewName> renamed,
                                                       std::vector<RowsLeftToDatabase>& asked_after) {
    const std::function<bool(const ParentName&)> taken = [&](const ParentName& name) {
        return renamed.empty() || renaming_of(record, name, renamed) != nullptr;
    };
    if (std::ranges::none_of(below.names, taken)) return std::nullopt;
    const RowChange change = renamed.empty() ? RowChange::deleted : RowChange::renamed;
    const KeyRule rule = database_sees_to(record, *below.view, below.names, change);
    if (rule != KeyRule::none)
        return rows_below_rows_not_shown(record, occurrence, *below.view, below.names, change, rule, taken,
                                         &asked_after);
    if (none_left && rows_not_on_form_still_naming(record, occurrence, below))
        return RowsBelowRefusal{below.view->name};
    return std::nullopt;
}

// Rows of the record that the database renames as `renamed` says, where the rows below them name them by the renamed
// values: those to which a foreign key of theirs gives the new values in turn, and so on below them. Where no key of
// theirs follows the update, they would name a row no longer there: `refused` then names their table view, unless
// application code that changed rows of their table during the command saw to them (application_saw_to); so it does
// where a key gives them their columns' defaults, which the save's statements of changed rows among them would not
// follow.
std::vector<RowsLeftToDatabase> renamed_further_below(tm_table_view_rec& record, std::span<const Row> rows,
                                                      std::span<const RowsLeftToDatabase::NewName> renamed,
                                                      std::optional<RowsBelowRefusal>& refused) {
    std::vector<RowsLeftToDatabase> further;
    for (const Row& row : rows) {
        const auto renaming = [&](const ParentName& name) { return renaming_of(record, name, renamed) != nullptr; };
        // Rows below it that the form does not show are asked for once the statement ran as the row's own are: by the
        // values that they name it by, bound to its image where it stands then.
        const std::size_t known = further.size();
        if (renamed.empty()) {
            // The database deletes the row, or makes it name none: the rows below it name it no more.
            refused = rows_off_the_form_still_naming(
                record, row.occurrence, RowChange::deleted, [](const ParentName&) { return true; }, further);
        } else {
            refused = rows_off_the_form_still_naming(record, row.occurrence, RowChange::renamed, renaming, further);
        }
        if (refused) return further;
        for (const ViewBelow& below : views_below(record, row.occurrence)) {
            tm_table_view_rec& other = *below.view;
            const std::vector<int> left = rows_left_below(other, below.names);
            std::vector<RowsLeftToDatabase> further_off;
            if (std::optional<RowsBelowRefusal> not_shown =
                    rows_not_shown_refusal(record, row.occurrence, below, left.empty(), renamed, further_off)) {
                refused = std::move(not_shown);
                return further;
            }
            std::ranges::move(further_off, std::back_inserter(further));
            if (left.empty()) {
                const RowChange change = renamed.empty() ? RowChange::deleted : RowChange::renamed;
                const bool taken = renamed.empty() || std::ranges::any_of(below.names, renaming);
                if (!taken || database_sees_to(record, other, below.names, change) == KeyRule::none) continue;
                if (std::optional<RowsLeftToDatabase> never =
                        never_fetched_left_to_database(record, row.occurrence, below)) {
                    further.push_back(std::move(*never));
                }
                continue;
            }
            if (renamed.empty()) {
                // The database deletes the row: a row that the save inserts below it names a row no longer there,
                // as below a row that the form deletes.
                if (std::ranges::any_of(left, [&](int at) { return bi_saved_by_insert(bi_status(other, at)); })) {
                    refused = RowsBelowRefusal{other.name};
                    return further;
                }
                const KeyRule rule = database_sees_to(record, other, below.names, RowChange::deleted);
                if (rule == KeyRule::none && !application_saw_to(record, row.occurrence, below)) {
                    refused = RowsBelowRefusal{other.name};
                    return further;
                }
                if (rule == KeyRule::none) continue;
                // The database deletes them with it, or, where their key makes them name none or their defaults,
                // updates them: the rows below them, on the form and off it, go in turn by the rule of their own key
                // for a deletion or for an update, as the rows below a renamed row do. Once the row's statement ran,
                // the table is asked whether they still name it.
                const bool updated = rule == KeyRule::set_null || rule == KeyRule::set_default;
                std::vector<Row> found = rows_with_images(other, left);
                const std::vector<RowsLeftToDatabase::NewName> none =
                    updated ? new_names_of(below.names, RowChange::renamed, KeyRule::set_null, row.occurrence)
                            : std::vector<RowsLeftToDatabase::NewName>{};
                std::vector<RowsLeftToDatabase> deeper = renamed_further_below(other, found, none, refused);
                if (refused) return further;
                further.push_back({other.name,
                                   other.table,
                                   naming_columns(below.names, row.occurrence),
                                   &other,
                                   std::move(found),
                                   {},
                                   std::move(deeper),
                                   false});
                further.back().kept_by_database = updated;
                continue;
            }
            const KeyRule rule = database_sees_to(record, other, below.names, RowChange::renamed);
            if (rule == KeyRule::none && std::ranges::any_of(below.names, renaming) &&
                !application_saw_to(record, row.occurrence, below)) {
                refused = RowsBelowRefusal{other.name};
                return further;
            }
            const bool defaults = rule == KeyRule::set_default;
            std::vector<RowsLeftToDatabase::NewName> taken =
                names_taken_from(record, below.names, renamed, defaults ? KeyRule::cascade : rule);
            if (taken.empty()) continue;
            bool leave_form = false;
            if (defaults) taken = defaults_taken(other, below.names, std::move(taken), leave_form);
            std::vector<Row> found = rows_with_images(other, left);
            if (leave_form) {
                keep_rows_from_database(other, found);
                if (std::ranges::any_of(found, [&](const Row& row) {
                        return written_without_defaults(other, row.occurrence, below.names, taken);
                    })) {
                    refused = RowsBelowRefusal{other.name, true};
                    return further;
                }
            }
            // Rows that leave the form take the rows below them with them; those that no key follows still tell
            // where rows further below are left naming a row no longer there.
            const std::vector<RowsLeftToDatabase::NewName> given =
                leave_form ? names_taken_from(record, below.names, renamed, KeyRule::set_null) : taken;
            std::vector<RowsLeftToDatabase> deeper = renamed_further_below(other, found, given, refused);
            if (refused) return further;
            if (leave_form) deeper.clear();
            further.push_back({other.name, other.table, naming_columns(below.names, row.occurrence), &other,
                               std::move(found), std::move(taken), std::move(deeper), leave_form});
            further.back().followed = names_taken_from(record, below.names, renamed, KeyRule::cascade);
        }
        // Each is asked by the values of this row, bound to its image where it stands then.
        for (RowsLeftToDatabase& asked : std::span(further).subspan(known)) {
            asked.above = &record;
            asked.above_row = row;
        }
    }
    return further;
}

// Whether the table below holds rows that those bound values name, other than the rows of the form that `unless` leaves
// out, as their images tell them.
std::optional<bool> still_named_so(const RowsLeftToDatabase& below, std::span<const BoundColumn> naming,
                                   std::string_view seeing) {
    if (below.unless.empty()) return save_connection_holds_row(below.table, naming, seeing);
    tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const held = transaction ? record_again(*transaction, below.record) : nullptr;
    if (!held) return std::nullopt;
    const JoinedTable table{below.table, {}, below.unless};
    const ScopedValue binding_their_images(tm_command.images_of_members, held);
    return save_connection_holds_row_through(std::span(&table, 1), naming, seeing);
}

// Whether the table below still holds rows that name the row above them by its old values; nothing where the question
// cannot be asked. Rows further below are asked about as the statements of the table view above bind its row's before
// images, where the row stands now; where it is no longer on the form, the question cannot be asked.
std::optional<bool> still_named(const RowsLeftToDatabase& below, std::string_view seeing) {
    if (!below.above) return still_named_so(below, below.naming, seeing);
    tm_context_rec* const transaction = tm_current();
    tm_table_view_rec* const above = transaction ? record_again(*transaction, below.above) : nullptr;
    const std::vector<int> now = above ? rows_now(*above, std::span(&below.above_row, 1)) : std::vector<int>();
    if (now.empty()) return std::nullopt;
    const ScopedValue binding_its_images(transaction->current, above);
    return still_named_so(below, naming_at(below.naming, now.front()), seeing);
}

void rename_rows(const tm_context_rec& transaction, std::span<const RowsLeftToDatabase> renamed,
                 const WaitingSave* waiting) {
    for (const RowsLeftToDatabase& below : renamed) {
        tm_table_view_rec* const record = record_again(transaction, below.record);
        if (!record || !record->object) continue;
        const std::vector<int> rows = rows_now(*record, below.rows);
        for (const RowsLeftToDatabase::NewName& name : below.new_names) {
            const ColumnText old = column_text(name.parent_widget, name.old_text);
            const ColumnText value = column_text(name.value_widget, name.text);
            for (const std::string& widget : members_showing(*record, name.child_column)) {
                for (const int row : rows) rename_member(*record, row, widget, old, value, waiting);
            }
        }
        for (const RowsLeftToDatabase::NewName& name : below.followed) {
            if (name.text == name.old_text) continue;
            bi_rename_joined(*record, waiting ? waiting->connection : nullptr, waiting ? waiting->cursor : "",
                             {name.child_column, name.parent_widget, name.old_text, name.text});
        }
        rename_rows(transaction, below.further, waiting);
    }
}

// The members of the table views that move with the record's rows (views_moving_with), the record's first: the arrays
// that a row of it spans.
std::vector<field_rec*> members_moving_with(const tm_table_view_rec& record) {
    std::vector<field_rec*> members;
    for (const tm_table_view_rec* const view : views_moving_with(record)) {
        if (view->object) std::ranges::copy(view->object->members, std::back_inserter(members));
    }
    return members;
}

// The text of the member's row as the form shows it: a word-wrapped member's whole text for the first row, which it
// belongs to, and none for the others.
std::string text_of_row(const field_rec& member, int row) {
    if (!holds_row(member, row)) return {};
    const std::optional<reference_rec> reference = ref_from_field(member, row);
    if (!reference) return {};
    return is_word_wrapped(member) ? ref_get_whole_text(*reference) : ref_get_text(*reference);
}

// The record's rows at `rows` as the form shows them, with the rows below each of them.
std::vector<bi_dropped_row_rec> rows_as_shown(tm_table_view_rec& record, const std::vector<int>& rows) {
    const std::vector<field_rec*> members = members_moving_with(record);
    std::vector<bi_dropped_row_rec> shown;
    for (const int row : rows) {
        bi_dropped_row_rec kept{.occurrence = row, .fetched = bi_in_ranges(record.images.ranges, row)};
        for (const field_rec* const member : members) kept.texts.push_back(text_of_row(*member, row));
        if (const bi_image_rec* const image = record.images.live(row)) kept.image = *image;
        for (const tm_table_view_rec* const view : views_moving_with(record)) {
            tm_table_view_rec* const other = view == &record ? nullptr : record_again(*record.transaction, view);
            if (!other || !other->updatable) continue;
            bi_dropped_beside_rec& beside = kept.beside.emplace_back();
            beside.record = other;
            beside.fetched = bi_in_ranges(other->images.ranges, row);
            if (const bi_image_rec* const image = other->images.live(row)) beside.image = *image;
        }
        for (const ViewBelow& below : views_below(record, row)) {
            kept.below.push_back({below.view, rows_as_shown(*below.view, rows_holding_data(*below.view->object))});
        }
        shown.push_back(std::move(kept));
    }
    return shown;
}

// A blank row put into the record's arrays at `at`, grouped for its server view (and into each array that the group
// leaves out), or into each array where no group ties them (UngroupedArrays); a word-wrapped member, which the row's
// text replaces whole, takes it as a line heard. Whether it was.
bool insert_row(tm_table_view_rec& record, int at) {
    const auto grouped = [](const field_rec* member) { return fld_sync_group_of(*member) != nullptr; };
    const auto member = std::ranges::find_if(record.object->members, grouped);
    const auto inserting = [at](field_rec& member, bool heard) {
        if (!holds_row(member, at) || (is_word_wrapped(member) && !heard)) return true;
        return sm_o_ioccur(member.number(), at, 1) >= 1;
    };
    if (member == record.object->members.end()) return UngroupedArrays(1).each(record, at, inserting);
    if (sm_o_ioccur((*member)->number(), at, 1) < 1) return false;
    UngroupedArrays(1).outside_group(record, at, **member, inserting);
    return true;
}

// The image and the fetched row of another table view of the server view, for a row shown again at `at`; what saves
// on other connections kept of it goes back to their kept images.
void put_back_beside(const tm_context_rec& transaction, const bi_dropped_beside_rec& beside, int at) {
    tm_table_view_rec* const other = record_again(transaction, beside.record);
    if (!other) return;
    bi_keep_again(*other, at, beside.kept_elsewhere);
    if (const bi_image_rec* const newer = other->images.live(at)) other->images.remove(*newer);
    if (beside.image) {
        bi_image_rec image = *beside.image;
        image.occurrence = at;
        image.status = BI_UNDETERMINED;
        other->images.add(std::move(image));
    }
    if (beside.fetched) bi_range_add(other->images.ranges, at);
}

// Puts the member's text of a row shown again (text_of_row).
void put_row_text(const field_rec& member, int row, const std::string& text) {
    if (!holds_row(member, row)) return;
    const std::optional<reference_rec> reference = ref_from_field(member, row);
    if (!reference) return;
    if (is_word_wrapped(member)) {
        fld_ww_replace_ref(*reference, text);
    } else {
        fld_put_ref(*reference, text);
    }
}

// The same row of another table view of the server view, as the database holds it again after a rollback of the
// transaction of `connection`: where a set kept for it holds an image of the row (the saves wrote it), the row has that
// image, which goes with it, as the row's own does; so does what saves on other connections keep of it.
void beside_as_held_before(const tm_context_rec& transaction, bi_dropped_beside_rec& beside, int occurrence,
                           const void* connection) {
    tm_table_view_rec* const other = record_again(transaction, beside.record);
    if (!other) return;
    std::ranges::move(bi_take_kept_elsewhere(*other, occurrence, connection),
                      std::back_inserter(beside.kept_elsewhere));
    for (bi_uncommitted_rec& kept : other->uncommitted) {
        bi_image_rec* const image = kept.connection == connection ? kept.images.live(occurrence) : nullptr;
        if (!image) continue;
        beside.image = *image;
        beside.image->renamed.clear();
        if (image->status == BI_INSERTED) beside.fetched = false;
        kept.images.remove(*image);
        break;
    }
    if (beside.image) bi_joined_as_before(*other, connection, *beside.image);
}

// Rows about to leave the form, as the database holds them again after a rollback of the transaction of `connection`:
// where a set kept for it holds an image of one (the saves wrote the row, or the database renamed members of it), the
// row has that image, and the members that the database renamed show what they showed before; the kept image goes
// with the row, which a rollback is not to take for a row that the form deleted; so for the same row of the other
// table views of the server view, and for the rows below them that leave with them. `below_renamed`: they leave below
// a renamed row.
void as_held_before(tm_table_view_rec& record, std::vector<bi_dropped_row_rec>& rows, const void* connection,
                    bool below_renamed) {
    const std::vector<field_rec*> members = members_moving_with(record);
    for (bi_dropped_row_rec& row : rows) {
        row.below_renamed = below_renamed;
        for (bi_uncommitted_rec& kept : record.uncommitted) {
            bi_image_rec* const image = kept.connection == connection ? kept.images.live(row.occurrence) : nullptr;
            if (!image) continue;
            for (const bi_renamed_rec& renamed : std::views::reverse(image->renamed)) {
                const std::optional<reference_rec> member = member_at(renamed.widget, row.occurrence);
                const auto shown = member ? std::ranges::find(members, member->field) : members.end();
                if (shown == members.end()) continue;
                std::string& text = row.texts[static_cast<std::size_t>(shown - members.begin())];
                if (text == renamed.after) text = renamed.before;
            }
            // A row that the saves inserted is no longer in the database after the rollback: outside the fetched
            // rows, its image tells it as one to insert again.
            row.image = *image;
            row.image->renamed.clear();
            if (image->status == BI_INSERTED) row.fetched = false;
            kept.images.remove(*image);
            break;
        }
        if (row.image) bi_joined_as_before(record, connection, *row.image);
        // What saves on other connections keep of the row goes with it, to be settled by their transactions' ends.
        std::ranges::move(bi_take_kept_elsewhere(record, row.occurrence, connection),
                          std::back_inserter(row.kept_elsewhere));
        for (bi_dropped_beside_rec& beside : row.beside)
            beside_as_held_before(*record.transaction, beside, row.occurrence, connection);
        // The rows below it leave with it, and come back as the database holds them again too.
        for (bi_dropped_view_rec& below : row.below) {
            if (tm_table_view_rec* const view = record_again(*record.transaction, below.record))
                as_held_before(*view, below.rows, connection, false);
        }
    }
}

// The first table view with a changed row, which the running save does not write, that leaves the form with the
// record's row at `row`, where the database keeps it: the same row of a table view beside the record's in its server
// view or scrolling in one ring with it, and the rows below those; the record's own row, and the rows below it, only
// where the database keeps them too (`own_kept`: it gives them other values), for it deletes them otherwise.
std::optional<std::string> unsaved_change_leaving(tm_table_view_rec& record, int row, bool own_kept, int depth = 0) {
    if (depth > tm_max_walk_depth) return std::nullopt;
    for (const tm_table_view_rec* const view : views_moving_with(record)) {
        tm_table_view_rec* const other = record_again(*record.transaction, view);
        if (!other || !other->object) continue;
        const bool kept = other != &record || own_kept;
        if (kept && other->updatable && !tm_save_writes(*other) && bi_status(*other, row) != BI_UNCHANGED)
            return other->name;
        for (const ViewBelow& below : views_below(*other, row)) {
            for (const int at : rows_holding_data(*below.view->object)) {
                if (std::optional<std::string> found = unsaved_change_leaving(*below.view, at, kept, depth + 1))
                    return found;
            }
        }
    }
    return std::nullopt;
}

// Of the rows that the database is said to see to, those that leave the form with the save (all of them where the row
// above is deleted, `leaving`): the first table view with a changed row among them or among those that leave with
// them, which the save would take off the form unsaved.
std::optional<std::string> unsaved_change_leaving(std::span<const RowsLeftToDatabase> left, bool leaving) {
    for (const RowsLeftToDatabase& below : left) {
        tm_table_view_rec* const record =
            below.record ? record_again(*below.record->transaction, below.record) : nullptr;
        if (!record) continue;
        if (leaving || below.leave_form) {
            const bool kept = below.leave_form || below.kept_by_database;
            for (const Row& row : below.rows) {
                if (std::optional<std::string> found = unsaved_change_leaving(*record, row.occurrence, kept))
                    return found;
            }
        } else if (std::optional<std::string> found = unsaved_change_leaving(below.further, false)) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<RowsBelowRefusal> child_left_below(tm_table_view_rec& record, int occurrence, RowChange change,
                                                 std::vector<RowsLeftToDatabase>* left_to_database) {
    // Table views below that show the rows below another row, or none: the rows below this one are all in the
    // database alone.
    const auto taken_away = [&](const ParentName& name) {
        return change == RowChange::deleted || (name.old_text != text_at(name.parent_widget, occurrence) &&
                                                (change != RowChange::updated || update_writes(record, name)));
    };
    std::vector<RowsLeftToDatabase> not_shown;
    if (std::optional<RowsBelowRefusal> refused = rows_off_the_form_still_naming(
            record, occurrence, change, taken_away, not_shown, left_to_database != nullptr)) {
        return refused;
    }
    if (left_to_database) std::ranges::move(not_shown, std::back_inserter(*left_to_database));
    for (const ViewBelow& below : views_below(record, occurrence)) {
        const std::vector<ParentName>& names = below.names;
        // A row whose key changed leaves the rows below only where a value that they name it by changed with it; an
        // updated one, only where its UPDATE writes that value.
        const bool renamed = std::ranges::any_of(names, [&](const ParentName& name) {
            return name.old_text != text_at(name.parent_widget, occurrence) &&
                   (change != RowChange::updated || update_writes(record, name));
        });
        if (change != RowChange::deleted && !renamed) continue;
        tm_table_view_rec& other = *below.view;
        std::optional<KeyRule> described;
        const auto rule = [&] {
            if (!described)
                described = left_to_database ? database_sees_to(record, other, names, change) : KeyRule::none;
            return *described;
        };
        // The save's DELETEs come before its UPDATEs and INSERTs: a row moved to another row above would go with this
        // one first. Not where the connection leaves the key that the source describes unenforced.
        if (change == RowChange::deleted && rows_moved_away(other, names) && rule() == KeyRule::cascade &&
            keys_enforced_on_save_connection().value_or(true)) {
            return RowsBelowRefusal{.child = other.name, .moved_away = true};
        }
        // Its rows that the form does not show go by the key's rule as well, and take the rows below them with them.
        const auto taken = [&](const ParentName& name) {
            return change == RowChange::deleted || name.old_text != text_at(name.parent_widget, occurrence);
        };
        if (rule() != KeyRule::none) {
            if (std::optional<RowsBelowRefusal> refused = rows_below_rows_not_shown(
                    record, occurrence, other, names, change, rule(), taken, left_to_database)) {
                return refused;
            }
        }
        const std::vector<int> rows = rows_left_below(other, names);
        if (rows.empty()) {
            // With no key to see to them, rows that the form never fetched would name a row no longer there; where one
            // is said to, they are looked for once the row's statement ran.
            if (rule() == KeyRule::none) {
                if (rows_not_on_form_still_naming(record, occurrence, below)) return RowsBelowRefusal{other.name};
            } else if (std::optional<RowsLeftToDatabase> never =
                           never_fetched_left_to_database(record, occurrence, below)) {
                left_to_database->push_back(std::move(*never));
            }
            continue;
        }
        // A row that the save inserts below a deleted one (a new row, or one whose key is saved as a DELETE and an
        // INSERT) would name a row no longer there, whatever the database does with the others.
        if (change == RowChange::deleted &&
            std::ranges::any_of(rows, [&](int row) { return bi_saved_by_insert(bi_status(other, row)); })) {
            return RowsBelowRefusal{other.name};
        }
        // Application code that deleted or updated rows of the child's table during the command (deleting the rows
        // below itself, say) may have seen to them: the database tells.
        if (application_saw_to(record, occurrence, below)) continue;
        if (rule() != KeyRule::none) {
            std::vector<Row> found = rows_with_images(other, rows);
            std::vector<RowsLeftToDatabase::NewName> new_names = new_names_of(names, change, rule(), occurrence);
            bool leave_form = false;
            if (change != RowChange::deleted && rule() == KeyRule::set_default) {
                new_names =
                    defaults_taken(other, names, new_names_of(names, change, KeyRule::cascade, occurrence), leave_form);
            }
            if (leave_form) {
                keep_rows_from_database(other, found);
                if (std::ranges::any_of(found, [&](const Row& row) {
                        return written_without_defaults(other, row.occurrence, names, new_names);
                    })) {
                    return RowsBelowRefusal{other.name, true};
                }
            }
            // Rows that leave the form take the rows below them with them; those that no key follows still tell
            // where rows further below are left naming a row no longer there. Rows that a deleted row's key makes
            // name none, or another, are updated, not deleted: the rows below them go by the update rule of their own
            // key, as rows below renamed rows do.
            const bool updated_by_deletion =
                change == RowChange::deleted && (rule() == KeyRule::set_null || rule() == KeyRule::set_default);
            const std::vector<RowsLeftToDatabase::NewName> given =
                leave_form || updated_by_deletion
                    ? new_names_of(names, updated_by_deletion ? RowChange::renamed : change, KeyRule::set_null,
                                   occurrence)
                    : new_names;
            std::optional<RowsBelowRefusal> refused;
            std::vector<RowsLeftToDatabase> further = renamed_further_below(other, found, given, refused);
            if (refused) return refused;
            if (leave_form) further.clear();
            left_to_database->push_back({other.name, other.table, naming_columns(names, occurrence), &other,
                                         std::move(found), std::move(new_names), std::move(further), leave_form});
            left_to_database->back().followed = new_names_of(names, change, KeyRule::cascade, occurrence);
            left_to_database->back().kept_by_database = updated_by_deletion;
            continue;
        }
        return RowsBelowRefusal{other.name};
    }
    return std::nullopt;
}

}  // namespace

std::optional<RowsBelowRefusal> tv_child_left_below(tm_table_view_rec& record, int occurrence, RowChange change,
                                                    std::vector<RowsLeftToDatabase>* left_to_database) {
    const std::size_t known = left_to_database ? left_to_database->size() : 0;
    std::optional<RowsBelowRefusal> refused = child_left_below(record, occurrence, change, left_to_database);
    if (refused || !left_to_database) return refused;
    const auto added = std::span(*left_to_database).subspan(known);
    if (std::optional<std::string> unsaved = unsaved_change_leaving(added, change == RowChange::deleted))
        return RowsBelowRefusal{.child = std::move(*unsaved), .unsaved = true};
    return std::nullopt;
}

namespace {

// Whether the save writes the child's row again with the values that the row above now gives the link: its INSERT (a
// key saved as a DELETE and an INSERT), or an UPDATE that writes every column named; or deletes it.
bool written_under_row_above_again(tm_table_view_rec& child, int row, const std::vector<ParentName>& names) {
    const int status = bi_status(child, row);
    if (status == BI_KEY_NULLED || bi_saved_by_insert(status)) return true;
    if (!bi_saved_by_update(status)) return false;
    return std::ranges::all_of(names, [&](const ParentName& name) {
        const tv_column_rec* const written = tv_column_find(ColumnMatch::column, name.child_column, child.update_list);
        return written && !written->flags.has(ColumnFlag::left_out);
    });
}

}  // namespace

std::optional<std::string> tv_held_rows_below_naming_another(tm_table_view_rec& record, int occurrence) {
    for (const ViewBelow& below : views_below(record, occurrence)) {
        if (below.names.empty()) continue;
        tm_table_view_rec& child = *below.view;
        // The values as the row's INSERT writes them, from its members.
        std::vector<BoundColumn> naming;
        for (const ParentName& name : below.names) {
            if (trim(text_at(name.parent_widget, occurrence)).empty()) break;
            naming.push_back({name.child_column, name.parent_widget + "[" + std::to_string(occurrence) + "]"});
        }
        if (naming.size() != below.names.size()) continue;
        std::vector<std::vector<BoundColumn>> held;
        for (const bi_range_rec& range : child.images.ranges) {
            for (int row = std::max(range.first, 1); row <= range.last; ++row) {
                if (!row_holds_data(*child.object, row) || written_under_row_above_again(child, row, below.names))
                    continue;
                const ScopedValue binding_its_images(child.transaction->current, &child);
                std::optional<std::vector<BoundColumn>> where = row_old_key_as_found(child, row);
                if (!where) continue;
                std::erase_if(*where, [&](const BoundColumn& column) {
                    return std::ranges::any_of(
                        naming, [&](const BoundColumn& named) { return equals_caseless(named.column, column.column); });
                });
                std::ranges::copy(naming, std::back_inserter(*where));
                held.push_back(std::move(*where));
            }
        }
        if (held.empty()) continue;
        // The rows' old keys bind their images, as the child's.
        const ScopedValue binding_its_images(child.transaction->current, &child);
        if (save_connection_holds_rows(child.table, held) == false) return child.name;
    }
    return std::nullopt;
}

namespace {

// The values by which the record's rows name the row above them, where its table view shows that row's rows; none
// where it shows another's.
std::vector<ParentName> names_of_row_above(tm_table_view_rec& record) {
    const std::vector<ViewBelow> below = views_below(*record.parent, record.parenting_occurrence);
    const auto hanging = std::ranges::find(below, &record, &ViewBelow::view);
    return hanging == below.end() ? std::vector<ParentName>() : hanging->names;
}

// Whether the database is said to delete the record's rows with the row above them that they name by `names`: a
// foreign key on the link's columns whose rule deletes them with it.
bool deleted_with_row_above(tm_table_view_rec& record, const std::vector<ParentName>& names) {
    return !names.empty() && database_sees_to(*record.parent, record, names, RowChange::deleted) == KeyRule::cascade;
}

}  // namespace

bool tv_save_connection_enforces_keys() { return keys_enforced_on_save_connection().value_or(false); }

bool tv_row_above_goes(tm_table_view_rec& record) {
    // The table views whose row above the record's rows goes only with its own row above.
    std::vector<tm_table_view_rec*> going_with_their_own;
    for (tm_table_view_rec* below = &record; below->parent; below = below->parent) {
        const int above = below->parenting_occurrence;
        if (above < 0 || (above > 0 && bi_status(*below->parent, above) == BI_KEY_NULLED)) {
            return std::ranges::all_of(going_with_their_own, [](tm_table_view_rec* view) {
                return deleted_with_row_above(*view, names_of_row_above(*view));
            });
        }
        if (above == 0 || going_with_their_own.size() > static_cast<std::size_t>(tm_max_walk_depth)) return false;
        going_with_their_own.push_back(below->parent);
    }
    return false;
}

bool tv_row_went_with_row_above(tm_table_view_rec& record, int occurrence, std::string_view seeing) {
    if (!tv_row_above_goes(record) || occurrence == 0) return false;
    const std::vector<ParentName> names = names_of_row_above(record);
    if (!deleted_with_row_above(record, names)) return false;
    const bool moved = occurrence > 0 && std::ranges::any_of(names, [&](const ParentName& name) {
                           return save_moves_child(record, occurrence, name.child_column,
                                                   column_text(name.parent_widget, name.old_text));
                       });
    if (moved) return false;
    const std::optional<bool> holds = save_connection_holds_old_row(record, occurrence, seeing);
    return holds && !*holds;
}

std::optional<std::string> tv_child_still_below(std::span<const RowsLeftToDatabase> left, std::string_view seeing) {
    for (const RowsLeftToDatabase& below : left) {
        if (still_named(below, seeing).value_or(true)) return below.child;
        if (std::optional<std::string> deeper = tv_child_still_below(below.further, seeing)) return deeper;
    }
    return std::nullopt;
}

std::optional<std::string> tv_child_not_to_be_asked(std::span<const RowsLeftToDatabase> left) {
    for (const RowsLeftToDatabase& below : left) {
        if (!still_named(below, {})) return below.child;
        if (std::optional<std::string> deeper = tv_child_not_to_be_asked(below.further)) return deeper;
    }
    return std::nullopt;
}

void tv_drop_rows_deleted_below(std::span<const RowsLeftToDatabase> deleted, bool for_rollback) {
    const tm_context_rec* const transaction = tm_current();
    if (!transaction) return;
    const bool waits = for_rollback && save_writes_wait_for_commit();
    for (const RowsLeftToDatabase& below : deleted) {
        tm_table_view_rec* const record = record_again(*transaction, below.record);
        if (!record || !record->object) continue;
        std::vector<int> rows = rows_now(*record, below.rows);
        if (const std::optional<WaitingSave> waiting =
                waits ? save_waiting_for_commit(*transaction, below.ran) : std::nullopt) {
            std::vector<bi_dropped_row_rec> shown = rows_as_shown(*record, rows);
            as_held_before(*record, shown, waiting->connection, below.leave_form);
            bi_keep_dropped(*record, waiting->connection, waiting->cursor, std::move(shown));
        }
        drop_rows(*record, std::move(rows));
    }
}

void tv_show_dropped_rows_again(tm_table_view_rec& record, std::span<const bi_dropped_row_rec> rows) {
    if (!record.object) return;
    const bool tracking = tm_set_tracking(false);
    const ScopeExit restore([tracking] { tm_set_tracking(tracking); });
    const std::vector<field_rec*> members = members_moving_with(record);
    for (const bi_dropped_row_rec& row : rows) {
        const int at = std::min(row.occurrence, tv_rows_held(*record.object) + 1);
        if (row.texts.size() != members.size() || !insert_row(record, at)) continue;
        tm_set_tracking(false);
        for (std::size_t n = 0; n < members.size(); ++n) put_row_text(*members[n], at, row.texts[n]);
        if (const bi_image_rec* const newer = record.images.live(at)) record.images.remove(*newer);
        if (row.image) {
            bi_image_rec image = *row.image;
            image.occurrence = at;
            image.status = BI_UNDETERMINED;
            record.images.add(std::move(image));
        }
        if (row.fetched) bi_range_add(record.images.ranges, at);
        for (const bi_dropped_beside_rec& beside : row.beside) put_back_beside(*record.transaction, beside, at);
        bi_keep_again(record, at, row.kept_elsewhere);
        for (const bi_dropped_view_rec& below : row.below) {
            tm_table_view_rec* const view = record_again(*record.transaction, below.record);
            if (!view || !view->object || view->parenting_occurrence != 0) continue;
            view->parenting_occurrence = at;
            tv_show_dropped_rows_again(*view, below.rows);
        }
    }
}

void tv_rename_rows_below(std::span<const RowsLeftToDatabase> renamed, std::string_view ran) {
    const tm_context_rec* const transaction = tm_current();
    if (!transaction) return;
    const bool tracking = tm_set_tracking(false);
    const ScopeExit restore([tracking] { tm_set_tracking(tracking); });
    const std::optional<WaitingSave> waiting = save_waiting_for_commit(*transaction, ran);
    rename_rows(*transaction, renamed, waiting ? &*waiting : nullptr);
}

std::vector<RowsLeftToDatabase> tv_rows_leaving_form(std::span<const RowsLeftToDatabase> renamed,
                                                     std::string_view ran) {
    std::vector<RowsLeftToDatabase> leaving;
    for (const RowsLeftToDatabase& below : renamed) {
        if (below.leave_form) {
            leaving.push_back(below);
            leaving.back().ran = ran;
        }
        std::ranges::move(tv_rows_leaving_form(below.further, ran), std::back_inserter(leaving));
    }
    return leaving;
}

}  // namespace kov
