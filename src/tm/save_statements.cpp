#include "tm/save_statements.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dm/text_builder.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t bind_base_limit = 31;
// The characters of each piece in which a statement's text is built.
constexpr std::size_t statement_piece_size = 40;
constexpr std::string_view default_regeneration = "-default-";

// The bind names of the statement being declared and executed: the columns that bind by their number, in the order
// of entry, and the name that each other column was given, so that no two columns share one.
struct BindNames {
    std::vector<std::string> numbered;
    std::map<std::string, std::string, std::less<>> given;  // a name, and the column that binds by it
};
BindNames bind_names;

// Set while an execution declares its statement again for its own occurrence.
struct Regenerating {
    bool executing = false;
    int occurrence = 0;
} regenerating;

// The cursor of a declaration that serves every row, while it holds a statement declared for one row instead: the
// next row that the shared statement serves declares it again.
std::string row_declared_cursor;

std::string bind_name(std::string_view column) {
    std::string name(column.substr(0, bind_base_limit));
    std::ranges::replace_if(
        name, [](char c) { return !is_alnum(c) && c != '_'; }, '_');
    const int limit = gen_settings.max_bind_name_length;
    if (limit <= 0 || std::ssize(name) <= limit - 2) {
        // Columns alike in their first characters, or but for characters that a name cannot hold, would share the
        // name: the later one binds by its number.
        const auto [given, added] = bind_names.given.try_emplace(name, column);
        if (added || given->second == column) return name;
    }
    auto found = std::ranges::find(bind_names.numbered, column);
    if (found == bind_names.numbered.end()) found = bind_names.numbered.emplace(found, column);
    return std::to_string(found - bind_names.numbered.begin());
}

bool is_bound(const tv_column_rec& entry) { return !entry.flags.has(ColumnFlag::expression); }
// The member whose before image a WHERE test compares: a version column's value is an expression over it.
std::string_view widget_of(const tv_column_rec& entry) { return entry.widget.empty() ? entry.value : entry.widget; }
bool is_written(const tv_column_rec& entry) { return !entry.flags.has(ColumnFlag::left_out); }

bool is_numeric_literal(const tv_column_rec& entry) {
    if (is_bound(entry)) return false;
    const std::string_view value = trim(entry.value);
    std::size_t i = value.starts_with('-') || value.starts_with('+') ? 1 : 0;
    const std::string_view digits = value.substr(i);
    return !digits.empty() && std::ranges::all_of(digits, [](char c) { return is_digit(c) || c == ',' || c == '.'; });
}

// Everything a statement needs to know of its record and row.
struct Statement {
    tm_table_view_rec& record;
    SaveKind kind;
    std::string_view cursor;
    const SaveRowAccess& rows;
    int mode;
    int occurrence;
    // A row of a declaration that serves every row, declared for itself since the image of a WHERE column or of a
    // key column is NULL, which no comparison with a bound value finds (a row that another program stored so).
    bool own_row = false;

    bool selective() const {
        const bool setting =
            kind == SaveKind::insert_row ? gen_settings.selective_insert : gen_settings.selective_update;
        return kind != SaveKind::delete_row && (mode == 1 || (mode == 2 && setting));
    }

    std::string before_value(std::string_view widget) const {
        return rows.before_image(record, widget, occurrence).value_or(rows.text(widget, occurrence));
    }
    // Only a declaration made for one row tests for NULL.
    bool before_is_null(std::string_view widget) const {
        return (mode != 0 || own_row) && rows.is_null(widget, before_value(widget));
    }
    // An empty text that the row was fetched with is NULL to other programs and '' as this one writes it, so both
    // are looked for: testing for NULL alone, a row saved empty could never be found again.
    bool before_may_be_empty_text(std::string_view widget) const {
        return before_is_null(widget) && rows.writes_empty_text(widget);
    }
    bool before_is_bound(std::string_view widget) const {
        return !before_is_null(widget) || rows.writes_empty_text(widget);
    }
    // A row that the declaration for every row would not find.
    bool needs_own_declaration() const {
        if (mode != 0 || kind == SaveKind::insert_row) return false;
        const auto image_is_null = [this](const tv_column_rec& entry) {
            return rows.is_null(widget_of(entry), before_value(widget_of(entry)));
        };
        if (std::ranges::any_of(record.key_list,
                                [&](const tv_column_rec& key) { return is_bound(key) && image_is_null(key); }))
            return true;
        return has_where_columns() && std::ranges::any_of(where_columns(), [&](const tv_column_rec& entry) {
                   return is_where_column(entry) && image_is_null(entry);
               });
    }

    // What an UPDATE writes into the column. A version that the row was fetched without starts where an inserted
    // row's does: one added to NULL stays NULL, and the next save, which compares the version that the form counted
    // on, would no longer find the row.
    const tv_column_rec& written(const tv_column_rec& entry) const {
        if (!entry.flags.has(ColumnFlag::version) || !before_is_null(widget_of(entry))) return entry;
        const auto initial = std::ranges::find_if(record.insert_list, [&](const tv_column_rec& inserted) {
            return inserted.column == entry.column && inserted.flags.has(ColumnFlag::version);
        });
        return initial != record.insert_list.end() ? *initial : entry;
    }

    bool holds_value(std::string_view widget) const {
        const std::string text = rows.text(widget, occurrence);
        return !rows.is_null(widget, text) && !text.empty();
    }

    bool kept(const tv_column_rec& entry) const {
        if (!is_written(entry)) return false;
        if (!selective() || entry.flags.has(ColumnFlag::version)) return true;
        if (!is_bound(entry)) return true;
        if (kind == SaveKind::insert_row) return entry.flags.has(ColumnFlag::joined) || holds_value(entry.value);
        return !entry.flags.has(ColumnFlag::joined) && rows.text(entry.value, occurrence) != before_value(entry.value);
    }

    const ColumnList& values() const { return kind == SaveKind::insert_row ? record.insert_list : record.update_list; }
    const ColumnList& driving() const {
        switch (kind) {
            case SaveKind::delete_row: return record.key_list;
            case SaveKind::insert_row: return record.insert_list;
            case SaveKind::update_row: return record.update_list;
        }
        return record.key_list;
    }
    // An insert finds no row, and so tests nothing.
    bool has_where_columns() const {
        switch (kind) {
            case SaveKind::delete_row: return record.flags.has(TvFlag::delete_where);
            case SaveKind::insert_row: return false;
            case SaveKind::update_row: return record.flags.has(TvFlag::update_where);
        }
        return false;
    }
    const ColumnList& where_columns() const {
        return kind == SaveKind::update_row ? record.update_list : record.delete_where_list;
    }
    bool is_where_column(const tv_column_rec& entry) const {
        const ColumnFlag test =
            kind == SaveKind::update_row ? ColumnFlag::in_update_where : ColumnFlag::in_delete_where;
        return entry.flags.has(ColumnFlag::version) || entry.flags.has(test);
    }
};

void write_separator(TextBuilder& out, bool& first, const tv_column_rec* previous, std::string_view separator) {
    if (!first) {
        const bool comma_after_number = previous && is_numeric_literal(*previous) && rt_decimal_char() == ',';
        out << (comma_after_number && separator == ", " ? " , " : separator);
    }
    first = false;
}

void write_value(TextBuilder& out, const tv_column_rec& entry, std::string_view prefix) {
    if (is_bound(entry)) {
        out << prefix << bind_name(entry.column);
    } else {
        out << entry.value;
    }
}

// The WHERE part of UPDATE and DELETE: the old key, and the version and other WHERE columns.
void write_where(TextBuilder& out, const Statement& statement) {
    const tm_table_view_rec& record = statement.record;
    if (record.key_list.empty() && !statement.has_where_columns()) return;
    out << " where ";
    bool first = true;
    const auto test = [&](const tv_column_rec& entry, bool key) {
        write_separator(out, first, nullptr, " and ");
        const std::string_view widget = widget_of(entry);
        if (key && !is_bound(entry)) {
            out << entry.column << " = " << entry.value;
        } else if (statement.before_may_be_empty_text(widget)) {
            out << "(" << entry.column << " = ::w_" << bind_name(entry.column) << " or " << entry.column << " is NULL)";
        } else if (statement.before_is_null(widget)) {
            out << entry.column << " is NULL";
        } else {
            out << entry.column << " = ::w_" << bind_name(entry.column);
        }
    };
    for (const tv_column_rec& entry : record.key_list) test(entry, true);
    if (!statement.has_where_columns()) return;
    for (const tv_column_rec& entry : statement.where_columns()) {
        if (statement.is_where_column(entry)) test(entry, false);
    }
}

std::string insert_text(const Statement& statement) {
    TextBuilder out(statement_piece_size);
    out << "declare " << statement.cursor << " cursor for insert into " << statement.record.table;
    const ColumnList& list = statement.record.insert_list;
    std::vector<const tv_column_rec*> kept;
    for (const tv_column_rec& entry : list) {
        if (statement.kept(entry)) kept.push_back(&entry);
    }
    const auto first_written = std::ranges::find_if(list, is_written);
    if (kept.empty() && first_written != list.end()) {
        out << " (" << first_written->column << ") values (NULL)";
        return out.take().value_or("");
    }
    bool first = true;
    for (const tv_column_rec* entry : kept) {
        write_separator(out, first, nullptr, ", ");
        if (entry == kept.front()) out << " (";
        out << entry->column;
    }
    first = true;
    const tv_column_rec* previous = nullptr;
    for (const tv_column_rec* entry : kept) {
        if (entry == kept.front()) out << ") values (";
        write_separator(out, first, previous, ", ");
        write_value(out, *entry, "::v_");
        previous = entry;
    }
    if (!kept.empty()) out << ")";
    return out.take().value_or("");
}

std::string update_text(const Statement& statement) {
    TextBuilder out(statement_piece_size);
    out << "declare " << statement.cursor << " cursor for update " << statement.record.table << " set ";
    const ColumnList& list = statement.record.update_list;
    bool first = true;
    const tv_column_rec* previous = nullptr;
    for (const tv_column_rec& entry : list) {
        if (!statement.kept(entry)) continue;
        const tv_column_rec& value = statement.written(entry);
        write_separator(out, first, previous, ", ");
        out << entry.column << " = ";
        write_value(out, value, "::s_");
        previous = &value;
    }
    const auto first_written = std::ranges::find_if(list, is_written);
    if (first && first_written != list.end()) out << first_written->column << " = " << first_written->column;
    write_where(out, statement);
    return out.take().value_or("");
}

std::string delete_text(const Statement& statement) {
    TextBuilder out(statement_piece_size);
    out << "declare " << statement.cursor << " cursor for delete from " << statement.record.table;
    write_where(out, statement);
    return out.take().value_or("");
}

int declare(const Statement& statement, const StatementSink& send) {
    if (statement.mode != 0 && !regenerating.executing) {
        return send("declare " + std::string(statement.cursor) + " cursor ");
    }
    bind_names = {};
    std::string text;
    switch (statement.kind) {
        case SaveKind::insert_row: text = insert_text(statement); break;
        case SaveKind::update_row: text = update_text(statement); break;
        case SaveKind::delete_row: text = delete_text(statement); break;
    }
    if (text.empty()) return SM_MALLOC;
    return send(text);
}

// The occurrence of the row above that a joined column of the row's INSERT names as the form shows it; 0 where it is
// named by its before image. A row of the same server view is the row's own occurrence there. Rows below a deleted row
// whose deletion waits for its commit name that row; rows below a row whose deletion was kept name none, and a row
// typed in its place is theirs.
int row_above(const tv_column_rec& entry, const Statement& statement) {
    tm_table_view_rec* const related = entry.related;
    if (statement.kind != SaveKind::insert_row || !related || !statement.rows.named_as_shown) return 0;
    const int parenting = related == statement.record.parent ? statement.record.parenting_occurrence : 0;
    if (parenting < 0) return 0;
    const int above = entry.reference_occurrence > 0                    ? entry.reference_occurrence
                      : entry.value_kind == ValueKind::same_server_view ? statement.occurrence
                      : parenting > 0                                   ? parenting
                                                                        : related->current_occurrence;
    return statement.rows.named_as_shown(*related, above) ? above : 0;
}

// In the new mode, the occurrence of the row above that a joined column of the row's INSERT names: the row whose rows
// the record holds, else the first.
int row_above_in_new_mode(const tv_column_rec& entry, const Statement& statement) {
    if (entry.reference_occurrence > 0) return entry.reference_occurrence;
    if (entry.value_kind == ValueKind::same_server_view) return statement.occurrence;
    const int parenting = statement.record.parenting_occurrence;
    return entry.related && entry.related == statement.record.parent && parenting > 0 ? parenting : 1;
}

// The field whose image gives a joined column its value where the row above is named by the row's own image. A joined
// field reference that names its occurrence is read there, and its image is asked for by that name, so that one field
// feeding two columns at two occurrences gives each its own value.
std::string joined_image_name(const tv_column_rec& entry) {
    return entry.reference_occurrence > 0 ? entry.value + "[" + std::to_string(entry.reference_occurrence) + "]"
                                          : entry.value;
}

// The field reference that a bound column of the row's INSERT or UPDATE takes its value from.
std::string value_reference(const tv_column_rec& entry, const Statement& statement) {
    const std::string occurrence = "[" + std::to_string(statement.occurrence) + "]";
    if (!entry.flags.has(ColumnFlag::joined)) {
        return entry.value + (statement.rows.word_wrapped(entry.value) ? "" : occurrence);
    }
    if (statement.kind == SaveKind::insert_row && statement.rows.new_mode()) {
        return entry.value + "[" + std::to_string(row_above_in_new_mode(entry, statement)) + "]";
    }
    // A row inserted below a new row names it as it is inserted, not by the empty image it had before it was typed.
    if (const int above = row_above(entry, statement); above > 0) {
        return entry.value + "[" + std::to_string(above) + "]";
    }
    return "@bi(" + joined_image_name(entry) + ")" + occurrence;
}

// The USING entries of the row's values.
void write_value_bindings(std::vector<std::string>& out, const Statement& statement) {
    const bool inserting = statement.kind == SaveKind::insert_row;
    for (const tv_column_rec& entry : statement.values()) {
        if (!is_bound(entry) || !statement.kept(entry)) continue;
        out.push_back((inserting ? "v_" : "s_") + bind_name(entry.column) + " = " + value_reference(entry, statement));
    }
}

// The USING entries of the old key and the WHERE columns.
void write_where_bindings(std::vector<std::string>& out, const Statement& statement) {
    const std::string occurrence = "[" + std::to_string(statement.occurrence) + "]";
    const auto bind = [&](const tv_column_rec& entry) {
        const std::string_view widget = widget_of(entry);
        if (!statement.before_is_bound(widget)) return;
        out.push_back("w_" + bind_name(entry.column) + " = @bi(" + std::string(widget) + ")" + occurrence);
    };
    for (const tv_column_rec& entry : statement.record.key_list) {
        if (is_bound(entry)) bind(entry);
    }
    if (!statement.has_where_columns()) return;
    for (const tv_column_rec& entry : statement.where_columns()) {
        if (statement.is_where_column(entry)) bind(entry);
    }
}

}  // namespace

std::vector<InsertedValue> gen_inserted_values(tm_table_view_rec& record, int occurrence, const SaveRowAccess& rows) {
    const Statement statement{
        record, SaveKind::insert_row, {}, rows, gen_regeneration_mode(record, SaveKind::insert_row, rows), occurrence};
    std::vector<InsertedValue> values;
    for (const tv_column_rec& entry : record.insert_list) {
        if (!is_bound(entry) || !statement.kept(entry)) continue;
        const bool joined = entry.flags.has(ColumnFlag::joined);
        const bool empty = !joined && rows.is_null(entry.value, rows.text(entry.value, occurrence));
        values.push_back(
            {entry.column, value_reference(entry, statement), empty, empty && rows.writes_empty_text(entry.value)});
    }
    return values;
}

std::optional<RowWhere> gen_row_where(tm_table_view_rec& record, SaveKind kind, int occurrence,
                                      const SaveRowAccess& rows) {
    if (kind == SaveKind::insert_row) return std::nullopt;
    Statement statement{record, kind, {}, rows, gen_regeneration_mode(record, kind, rows), occurrence};
    if (statement.driving().empty()) return std::nullopt;
    statement.own_row = statement.needs_own_declaration();
    // The bind names of the statement declared stay as it gave them.
    const BindNames given = std::exchange(bind_names, {});
    const ScopeExit restore([&given] { bind_names = given; });
    TextBuilder out(statement_piece_size);
    write_where(out, statement);
    std::optional<std::string> text = out.take();
    if (!text) return std::nullopt;
    constexpr std::string_view opening = " where ";
    RowWhere where{text->starts_with(opening) ? text->substr(opening.size()) : std::string(), {}};
    write_where_bindings(where.bindings, statement);
    return where;
}

std::optional<std::string> gen_row_above_without_key(tm_table_view_rec& record, int occurrence,
                                                     const SaveRowAccess& rows) {
    const tm_table_view_rec* const parent = record.parent;
    if (!parent) return std::nullopt;
    const Statement statement{
        record, SaveKind::insert_row, {}, rows, gen_regeneration_mode(record, SaveKind::insert_row, rows), occurrence};
    const auto is_key_above = [parent](std::string_view widget) {
        return std::ranges::any_of(parent->key_list, [widget](const tv_column_rec& key) {
            return !key.flags.has(ColumnFlag::joined) && key.value == widget;
        });
    };
    for (const tv_column_rec& entry : record.insert_list) {
        if (!is_bound(entry) || !statement.kept(entry) || !entry.flags.has(ColumnFlag::joined)) continue;
        if (entry.related != parent || !is_key_above(entry.value)) continue;
        // The row above as value_reference names it: as the form shows it, or by the value that the row's own image
        // keeps of it (a row above that the database holds, changed since). An empty one names no row, whichever it
        // is: a row above emptied by a clear, whose DELETE a save already wrote, has no key in either.
        const int above =
            statement.rows.new_mode() ? row_above_in_new_mode(entry, statement) : row_above(entry, statement);
        const std::string named = above > 0 ? rows.text(entry.value, above)
                                            : rows.before_image(record, joined_image_name(entry), occurrence)
                                                  .value_or(rows.text(entry.value, occurrence));
        if (rows.is_null(entry.value, named)) return parent->name;
    }
    return std::nullopt;
}

namespace {

// Whether the row's INSERT writes the column of the insert-list entry: a column that the selective insert leaves out,
// the database fills, but for the first column, which is written NULL where the insert leaves every column out.
bool insert_writes(const tv_column_rec& entry, tm_table_view_rec& record, int occurrence, const SaveRowAccess& rows) {
    if (!is_written(entry)) return false;
    const Statement statement{
        record, SaveKind::insert_row, {}, rows, gen_regeneration_mode(record, SaveKind::insert_row, rows), occurrence};
    if (statement.kept(entry)) return true;
    const ColumnList& list = record.insert_list;
    return std::ranges::none_of(list, [&](const tv_column_rec& other) { return statement.kept(other); }) &&
           &*std::ranges::find_if(list, is_written) == &entry;
}

}  // namespace

std::optional<std::string> gen_key_column_left_empty(tm_table_view_rec& record, int occurrence,
                                                     const SaveRowAccess& rows, SaveKind kind) {
    const auto own = [](const tv_column_rec& entry) { return is_bound(entry) && !entry.flags.has(ColumnFlag::joined); };
    const auto is_own_key = [&](const tv_column_rec& entry) {
        return std::ranges::any_of(record.key_list,
                                   [&](const tv_column_rec& key) { return own(key) && key.column == entry.column; });
    };
    const bool inserting = kind == SaveKind::insert_row;
    for (const tv_column_rec& entry : inserting ? record.insert_list : record.update_list) {
        if (!is_written(entry) || !own(entry) || !is_own_key(entry)) continue;
        // A column that the selective insert leaves out is the database's to fill.
        if (inserting && !insert_writes(entry, record, occurrence, rows)) continue;
        if (rows.is_null(entry.value, rows.text(entry.value, occurrence))) return entry.column;
    }
    return std::nullopt;
}

std::optional<std::string> gen_key_column_given_by_database(tm_table_view_rec& record, int occurrence,
                                                            const SaveRowAccess& rows, bool left_out_is_null) {
    for (const tv_column_rec& key : record.key_list) {
        if (!is_bound(key) || key.flags.has(ColumnFlag::joined)) continue;
        const tv_column_rec* const inserted = tv_column_find(ColumnMatch::column, key.column, record.insert_list);
        if (inserted && insert_writes(*inserted, record, occurrence, rows)) continue;
        const std::string_view widget = widget_of(key);
        if (left_out_is_null && rows.is_null(widget, rows.text(widget, occurrence))) continue;
        return key.column;
    }
    return std::nullopt;
}

int gen_regeneration_mode(const tm_table_view_rec& record, SaveKind kind, const SaveRowAccess& rows) {
    if (kind != SaveKind::delete_row) {
        const std::optional<std::string> text = rows.regenerate_text(record, kind);
        if (text && *text != default_regeneration) return text->starts_with('Y') ? 1 : 0;
    }
    if (gen_settings.regenerate) return 2;
    return kind != SaveKind::delete_row && rows.application_regenerates(kind) ? 1 : 0;
}

int gen_declare(tm_table_view_rec& record, SaveKind kind, std::string_view cursor, const SaveRowAccess& rows,
                const StatementSink& send) {
    const int occurrence = regenerating.executing ? regenerating.occurrence : 0;
    if (cursor == row_declared_cursor) row_declared_cursor.clear();
    return declare({record, kind, cursor, rows, gen_regeneration_mode(record, kind, rows), occurrence}, send);
}

int gen_execute(tm_table_view_rec& record, SaveKind kind, std::string_view cursor, int occurrence,
                const SaveRowAccess& rows, const StatementSink& send) {
    Statement statement{record, kind, cursor, rows, gen_regeneration_mode(record, kind, rows), occurrence};
    if (statement.mode != 0) {
        const ScopedValue row(regenerating, Regenerating{true, occurrence});
        if (const int error = declare(statement, send)) return error;
    } else if ((statement.own_row = statement.needs_own_declaration()) || cursor == row_declared_cursor) {
        // The cursor changes its statement here; until the shared one is declared again, it holds another.
        row_declared_cursor = cursor;
        if (const int error = declare(statement, send)) return error;
        if (!statement.own_row) row_declared_cursor.clear();
    }
    if (statement.driving().empty()) return 0;

    std::vector<std::string> bindings;
    if (kind != SaveKind::delete_row) write_value_bindings(bindings, statement);
    if (kind != SaveKind::insert_row) write_where_bindings(bindings, statement);
    std::string text = "with cursor " + std::string(cursor) + " execute";
    for (const std::string& binding : bindings) text += (&binding == &bindings.front() ? " using " : ", ") + binding;
    return send(text);
}

}  // namespace kov
