#include "tm/select_generation.h"

#include <algorithm>
#include <optional>
#include <string>

#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/tm.h>

#include "fields/reference.h"
#include "fields/scanning.h"
#include "fields/text_edits.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "tm/errors.h"
#include "tm/properties.h"
#include "tm/save_statements.h"
#include "tm/state.h"
#include "tm/tree.h"

namespace kov {
namespace {

constexpr const char* caller_select = "gensql: dm_gen_select";
constexpr const char* caller_add = "gensql: dm_gen_d_select";
constexpr const char* caller_order = "gensql: gen_add_to_order_list";
constexpr const char* caller_outer_join = "gensql: gen_add_to_select_from_outer_join";
constexpr const char* caller_relation = "gensql: dm_parse_relation";
constexpr const char* caller_check_key = "gensql: dm_gen_check_pkey";

// The sort order of the primary key; it has no property name of its own.
constexpr int tm_prop_key_sort = 115;
constexpr std::size_t word_limit = 31;
constexpr std::size_t column_name_limit = 32;
constexpr std::string_view sort_widgets_text = "specified in the Sort Widgets property of tableview";

std::unique_ptr<sql_info_rec> validation_info;

std::optional<std::string> member_text(const field_rec& member, int number, int n = 0) {
    const std::optional<std::string_view> text = tm_item_text(member, number, n);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}
std::string text_or_empty(const std::optional<std::string>& text) { return text.value_or(""); }
bool is_seq(const std::optional<std::string>& type) { return type && equals_caseless(*type, "seq"); }

int fail(const char* caller, int code, const std::string& text) {
    sm_tm_command_msgset(caller, code, TM_EMSG, text.c_str());
    return code;
}

int no_child(std::string_view link_name, std::optional<std::string_view> table_view = std::nullopt) {
    std::string text = format_text("%s %s %s", "No child tableview", "specified in link", std::string(link_name));
    if (table_view) text += format_text(" %s %s", "matches table view", std::string(*table_view));
    return fail(caller_select, DM_TM_ERR_NO_CHILD, text);
}

int no_table(const char* caller, std::string_view table_view) {
    return fail(caller, DM_TM_ERR_TBLNAME,
                format_text("Table name not specified for tableview %s", std::string(table_view)));
}

int no_parent(std::string_view parent, std::string_view link_name) {
    return fail(caller_add, DM_TM_ERR_NO_PARENT,
                format_text("%s %s %s %s %s", "No parent tableview", std::string(parent), "exists as",
                            "specified in link", std::string(link_name)));
}

// The member of a table view whose column is `column`: the first one selected, else the last one found.
const field_rec* member_of_column(const table_view_rec& view, std::string_view column) {
    const field_rec* found = nullptr;
    for (const field_rec* member : view.members) {
        if (member_text(*member, DM_COLUMN) != column) continue;
        if (tm_is_yes(member_text(*member, DM_INSELECT))) return member;
        found = member;
    }
    return found;
}

// A link and the names that it joins.
struct LinkView {
    field_rec* link = nullptr;
    std::string name;
    std::optional<std::string> type, join_type, parent, child;

    explicit LinkView(field_rec* widget) : link(widget) {
        if (!link) return;
        name = tm_member_name(*link);
        type = link_prop_text(*link, DM_LTYPE);
        join_type = link_prop_text(*link, DM_JTYPE);
        parent = link_prop_text(*link, DM_PTABLE);
        child = link_prop_text(*link, DM_CHTABLE);
    }
    bool inner() const { return !join_type || join_type->empty() || starts_with_caseless(*join_type, "i"); }
    int relation_count() const { return link ? tm_item_count(*link, DM_RELATIONS) : 0; }
    std::string relation(int n) const { return text_or_empty(link_prop_text(*link, DM_RELATIONS, n)); }
};

struct ParsedRelation {
    RelationSide parent, child;
    std::string op;
};

// Reads a whole relation. 0, or the message number that stops the relations.
int parse_relation(sql_info_rec& info, const LinkView& link, std::string_view text, std::string_view parent_view,
                   std::string_view child_view, bool joined, ParsedRelation& out) {
    std::string_view cursor = text;
    std::string reason;
    RelationContext context{static_cast<int>(info.parent_bindings.size()), parent_view, joined, false, link.name};
    int result = dm_parse_relation(cursor, context, out.parent, reason);
    if (result == 0) {
        context = {static_cast<int>(info.child_bindings.size()), child_view, joined, true, link.name};
        result = dm_parse_relation(cursor, context, out.child, reason);
    }
    if (result == DM_BAD_ARGS) {
        sm_tm_command_msgset(caller_select, DM_TM_ERR_ARGS, TM_EMSG,
                             format_text("%s '%s' %s %s; %s : %s", "Bad argument in relation", std::string(text),
                                         "specified in link", link.name, reason, std::string(cursor))
                                 .c_str());
        return DM_BAD_ARGS;
    }
    // A column that cannot be found has been reported; a SELECT without its condition would fetch unrelated rows.
    if (result != 0) return result;
    out.op = std::string(ref_scan_word(cursor).substr(0, word_limit));
    return 0;
}

std::string condition_of(const ParsedRelation& relation) {
    const bool parent_first = !(relation.parent.has_value && !relation.child.has_value);
    return parent_first ? relation.parent.text + " = " + relation.child.text
                        : relation.child.text + " = " + relation.parent.text;
}

void bind_sides(sql_info_rec& info, const ParsedRelation& relation) {
    for (const auto* side : {&relation.parent, &relation.child}) {
        if (!side->has_value) continue;
        const std::string_view name = std::string_view(side->text).substr(side->text.starts_with("::") ? 2 : 0);
        info.add_binding(side == &relation.parent, name, side->value, side->occurrence, side->relative, gen_append);
    }
}

class Generator {
public:
    Generator(sql_info_rec& info, bool lookup) : info_(info), lookup_(lookup) {}

    // Adds the table view reached through the link (none for the first of a SELECT).
    int add_table_view(std::string_view name, field_rec* link_widget, bool first) {
        const table_view_rec* const view = tv_object_find(name);
        if (!view) return 0;
        const std::string table = text_or_empty(tv_prop_text(*view, DM_TBLNAME));
        if (table.empty()) return no_table(caller_add, name);

        const LinkView link(link_widget);
        bool joined = false;
        if (link.link) {
            if (!link.parent || link.parent->empty()) {
                return fail(caller_select, DM_TM_ERR_NO_PARENT,
                            format_text("%s %s %s", "No parent tableview", "specified in link", link.name));
            }
            if (!link.child || link.child->empty()) return no_child(link.name);
            if (!first && !is_seq(link.type)) {
                if (*link.child != name) return no_child(link.name, name);
                joined = true;
            }
        }
        const std::string alias(gen_table_view_alias(name));
        if (!joined || (!info_.ansi_joins && link.inner())) {
            info_.add_from(table, alias, gen_append);
        } else if (const int error = add_outer_join(link, table, alias)) {
            return error;
        }
        if (tm_is_yes(tv_prop_text(*view, DM_DISTINCT))) info_.distinct = true;
        if (!lookup_) {
            for (const field_rec* member : view->members) {
                if (const int error = add_member(*member, alias)) return error;
            }
            add_order(*view, table);
        }
        if (!link.link) return 0;
        if (const int error = add_relations(link, name, joined)) return error;
        if (lookup_ && info_.select.empty()) {
            info_.add_select("1", "@dmtmp", gen_append);
            info_.occurrence_mode = false;
        }
        return 0;
    }

private:
    int add_member(const field_rec& member, std::string_view alias) {
        const std::string name = tm_member_name(member);
        const std::string column = text_or_empty(member_text(member, DM_COLUMN));
        if (tm_is_yes(member_text(member, DM_INSELECT))) {
            std::string expression = text_or_empty(member_text(member, DM_SELEXPRESSION));
            if (expression.empty() && !column.empty()) {
                expression = std::string(alias) + "." + column;
                info_.has_plain_column = true;
                sql_info_rec::add_text(info_.group_by, expression, gen_append);
            } else if (gen_calls_aggregate(expression)) {
                info_.has_aggregate = true;
            }
            info_.add_select(expression, name, gen_append);
        }
        for (int n = 0, count = tm_item_count(member, DM_GROUP_BY); n < count; ++n) {
            sql_info_rec::add_text(info_.group_by, text_or_empty(member_text(member, DM_GROUP_BY, n)), gen_append);
        }
        sql_info_rec::add_text(info_.having, text_or_empty(member_text(member, DM_HAVING)), gen_append);
        if (!tm_is_yes(member_text(member, DM_INWHERE))) return 0;
        return add_query_by_example(member, name, std::string(alias) + "." + column);
    }

    int add_query_by_example(const field_rec& member, const std::string& name, const std::string& column) {
        const std::string written = member_text(member, DM_WHERE).value_or("=");
        const std::string op = written.empty() ? "=" : written;
        std::string_view rest = rt_skip_blanks(op);
        const bool negated = starts_with_caseless(rest, "not") && (rest.size() == 3 || is_space(rest[3]));
        if (negated) rest = rt_skip_blanks(rest.substr(3));
        if (equals_caseless(trim(rest), "qbe")) {
            fail(caller_add, DM_TM_ERR_ARGS, format_text("QBE not supported, but specified for %s", name));
            return DM_BAD_ARGS;
        }
        if (equals_caseless(trim(rest), "in")) return add_in_list(name, column, op);

        const std::optional<reference_rec> value = ref_from_field(member, info_.occurrence);
        const std::string text = value ? ref_get_whole_text(*value) : std::string();
        const bool is_null = !value || val_is_null_ref(*value) || (gen_settings.empty_is_null && trim(text).empty());
        if (is_null) {
            if (!tm_is_yes(member_text(member, DM_INCLIFNULL))) return 0;
            const bool negative = starts_with_caseless(op, "not ") || op.starts_with("<>");
            sql_info_rec::add_text(info_.where, column + " is " + (negative ? "not " : "") + "null", gen_append);
            return 0;
        }
        const std::string bind = "w" + std::to_string(info_.child_bindings.size());
        std::string comparison = op;
        std::string bound = name;
        if (equals_caseless(trim(rest), "like%")) {
            comparison = negated ? "not like" : "like";
            bound = name + " ## '%'";
        } else if (equals_caseless(trim(rest), "%like%")) {
            comparison = negated ? "not like" : "like";
            bound = "'%' ## " + name + " ## '%'";
        }
        sql_info_rec::add_text(info_.where, column + " " + comparison + " ::" + bind, gen_append);
        info_.add_binding(false, bind, bound, 0, 1, gen_append);
        return 0;
    }

    int add_in_list(const std::string& name, const std::string& column, const std::string& op) {
        std::string list;
        for (int occurrence = 1, count = sm_n_num_occurs(name.c_str()); occurrence <= count; ++occurrence) {
            if (sm_i_null(name.c_str(), occurrence) == 1 || sm_i_dlength(name.c_str(), occurrence) <= 0) continue;
            const std::string bind = "w" + std::to_string(info_.child_bindings.size());
            list += (list.empty() ? "" : ", ") + ("::" + bind);
            info_.add_binding(false, bind, name, occurrence, 0, gen_append);
        }
        if (!list.empty()) sql_info_rec::add_text(info_.where, column + " " + op + " (" + list + ")", gen_append);
        return 0;
    }

    void add_order(const table_view_rec& view, const std::string& table) {
        if (const std::string order = text_or_empty(tv_prop_text(view, tm_prop_key_sort)); !order.empty()) {
            const int kind = sort_kind(order, table);
            for (int n = 0, count = tv_prop_count(view, DM_PKEY); n < count; ++n) {
                const field_rec* member = member_of_column(view, text_or_empty(tv_prop_text(view, DM_PKEY, n)));
                if (member) info_.change_order(tm_member_name(*member), kind, gen_append);
            }
        }
        for (int n = 0, count = tv_prop_count(view, DM_SORT); n < count; ++n) {
            const std::string entry = text_or_empty(tv_prop_text(view, DM_SORT, n));
            std::string_view cursor = entry;
            const std::string widget(ref_scan_word(cursor).substr(0, word_limit));
            const std::string order(ref_scan_word(cursor));
            if (widget.empty()) continue;
            if (!tm_is_yes(tm_field_prop_text(widget, DM_INSELECT))) {
                // A fault of the screen: the widget is left out of the order, and the command fails once it ran.
                const std::string text =
                    format_text("Invalid widget '%s' %s '%s'", widget, std::string(sort_widgets_text), table);
                sm_tm_command_msgset(caller_add, DM_BAD_ARGS, TM_EMSG, text.c_str());
                continue;
            }
            info_.change_order(widget, sort_kind(order, table), gen_append);
        }
    }

    static int sort_kind(std::string_view word, const std::string& table) {
        if (word.empty() || equals_caseless(word, "asc")) return gen_ascending;
        if (equals_caseless(word, "desc")) return gen_descending;
        if (!equals_caseless(word, "unsorted")) {
            const std::string text = format_text("Invalid sort order '%s' %s '%s'", std::string(word),
                                                 std::string(sort_widgets_text), table);
            sm_tm_error(caller_order, text.c_str(), nullptr, TM_EMSG);
        }
        return gen_unsorted;
    }

    int add_relations(const LinkView& link, std::string_view name, bool joined) {
        const std::string parent = text_or_empty(link.parent);
        if (!tv_object_find(parent)) return no_parent(parent, link.name);
        for (int n = 0, count = link.relation_count(); n < count; ++n) {
            ParsedRelation relation;
            if (const int error = parse_relation(info_, link, link.relation(n), parent, name, joined, relation))
                return error;
            if (lookup_ && equals_caseless(relation.op, "lookup")) {
                info_.add_select(relation.child.text, relation.parent.value, gen_append);
                continue;
            }
            // In ANSI-joins mode a joined link's conditions and values are all in its ON clause.
            if (!equals_caseless(relation.op, "join") || (joined && (info_.ansi_joins || !link.inner()))) continue;
            sql_info_rec::add_text(joined ? info_.joins : info_.relations, condition_of(relation), gen_append);
            bind_sides(info_, relation);
        }
        return 0;
    }

    int add_outer_join(const LinkView& link, const std::string& child_table, const std::string& child_alias) {
        const std::string parent_name = text_or_empty(link.parent);
        const table_view_rec* const parent = tv_object_find(parent_name);
        if (!parent) return no_parent(parent_name, link.name);
        const std::string parent_table = text_or_empty(tv_prop_text(*parent, DM_TBLNAME));
        if (parent_table.empty()) return no_table(caller_add, parent_name);
        const std::string parent_alias(gen_table_view_alias(parent_name));

        const char letter = link.join_type && !link.join_type->empty() ? to_lower(link.join_type->front()) : 'i';
        std::string_view kind;
        switch (letter) {
            case 'f': kind = " full outer "; break;
            case 'i': kind = " inner "; break;
            case 'l': kind = " left outer "; break;
            case 'r': kind = " right outer "; break;
            default: sm_tm_msg_error(caller_outer_join, DM_TM_INTERNAL); return DM_TM_INTERNAL;
        }

        // Only join relations make the condition; the values of other sides are bound where the engine writes
        // the join itself, and stay unbound (and refused) inside an escape.
        std::string conditions;
        for (int n = 0, count = link.relation_count(); n < count; ++n) {
            ParsedRelation relation;
            if (const int error =
                    parse_relation(info_, link, link.relation(n), parent_name, link.child.value_or(""), true, relation))
                return error;
            if (!equals_caseless(relation.op, "join")) continue;
            conditions += (conditions.empty() ? "" : " and ") + condition_of(relation);
            if (info_.ansi_joins) bind_sides(info_, relation);
        }

        const bool right = letter == 'r';
        const auto parent_entry = std::ranges::find(info_.from, parent_alias, &gen_from_entry::alias);
        if (!right && !info_.ansi_joins && parent_entry != info_.from.end() && parent_entry->outer) {
            sm_tm_msg_error(caller_outer_join, DM_TM_OJ_ILLEGAL);
            return DM_TM_OJ_ILLEGAL;
        }
        const std::string joined = std::string(kind) + "join " + child_table + " " + child_alias + " on " + conditions;
        const std::string text =
            info_.ansi_joins ? joined : "::{outerjoin " + parent_table + " " + parent_alias + " " + joined + "}";
        info_.from.push_back({"", child_alias.substr(0, gen_alias_limit), text, !right});
        // The escape carries a parent that is a plain table. A parent that is itself joined keeps its own escape,
        // which the next one continues.
        if (!info_.ansi_joins && parent_entry != info_.from.end() && !parent_entry->verbatim)
            parent_entry->verbatim = "";
        return 0;
    }

    sql_info_rec& info_;
    bool lookup_;
};

// The record and state that an info is made for.
struct Current {
    tm_table_view_rec* record = nullptr;
    int occurrence = 0;
    int parent_occurrence = 0;

    Current() {
        tm_context_rec* const transaction = tm_current();
        record = transaction ? transaction->current : nullptr;
        if (!record) return;
        occurrence = record->occurrence;
        parent_occurrence = record->parent ? record->parent->current_occurrence : 0;
    }
};

// The parent side's value from a joined entry of the current record's parent: a literal, or the parent's image.
std::optional<RelationSide> joined_parent_value(std::string_view column) {
    const Current current;
    const tm_table_view_rec* const parent = current.record ? current.record->parent : nullptr;
    if (!parent) return std::nullopt;
    for (const ColumnList* list : {&parent->key_list, &parent->insert_list}) {
        for (const tv_column_rec& entry : *list) {
            if (!entry.flags.has(ColumnFlag::joined) || entry.column != column) continue;
            RelationSide side;
            side.has_value = true;
            side.relative = 1;
            side.value = entry.flags.has(ColumnFlag::expression) ? entry.value : "@bi(" + entry.value + ")";
            return side;
        }
    }
    return std::nullopt;
}

int bad(std::string& reason, const char* text) {
    reason = text;
    return DM_BAD_ARGS;
}

}  // namespace

int dm_parse_relation(std::string_view& cursor, const RelationContext& context, RelationSide& side,
                      std::string& reason) {
    cursor = rt_skip_blanks(cursor);
    side = {};
    const std::string bind_text = "::l" + std::to_string(context.bind_number);
    if (cursor.empty()) return bad(reason, "error parsing column name");
    const char c = cursor.front();

    if (c == '"' || c == '\'' || c == '`' || is_digit(c)) {
        if (context.child_side) return bad(reason, "literal not permitted on the child side of a link");
        std::size_t length = 0;
        if (is_digit(c)) {
            length = static_cast<std::size_t>(std::ranges::find_if(cursor, is_space) - cursor.begin());
            const std::string_view number = cursor.substr(0, length);
            const bool valid = std::ranges::all_of(number, [](char d) { return is_digit(d) || d == '.'; }) &&
                               std::ranges::count(number, '.') <= 1;
            if (!valid) return bad(reason, "error parsing literal");
        } else {
            for (std::size_t i = 1; i < cursor.size(); ++i) {
                if (cursor[i] == '\\') {
                    ++i;
                } else if (cursor[i] == c) {
                    length = i + 1;
                    break;
                }
            }
            if (length == 0) return bad(reason, "error parsing literal");
        }
        side = {bind_text, true, std::string(cursor.substr(0, length)), 0, 0};
        cursor.remove_prefix(length);
        return 0;
    }

    if (cursor.starts_with("::")) {
        if (context.child_side) return bad(reason, "field reference not permitted on the child side of a link");
        std::string_view rest = cursor.substr(2);
        const std::size_t name_length =
            static_cast<std::size_t>(std::ranges::find_if_not(rest, ref_is_name_char) - rest.begin());
        if (name_length == 0) return bad(reason, "error parsing field name");
        side = {bind_text, true, std::string(rest.substr(0, name_length)), 0, 0};
        rest.remove_prefix(name_length);
        if (rest.starts_with('[')) {
            const std::size_t closing = rest.find(']');
            if (closing == std::string_view::npos) return bad(reason, "missing closing ] from field occurrence");
            const std::string_view number = trim(rest.substr(1, closing - 1));
            const std::optional<int32_t> occurrence = parse_integer(number);
            if (!occurrence) return bad(reason, "field occurrence not an integer");
            const bool relative = number.starts_with('+') || number.starts_with('-') || *occurrence == 0;
            if (relative && context.joined)
                return bad(reason, "relative field reference not permitted for server link");
            side.occurrence = *occurrence;
            side.relative = relative ? 1 : 0;
            rest.remove_prefix(closing + 1);
        }
        if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') {
            cursor = rest;
            return bad(reason, "unexpected text");
        }
        cursor = rest;
        return 0;
    }
    if (c == ':') return bad(reason, "two colons required, not just one");

    const std::size_t length = static_cast<std::size_t>(std::ranges::find_if(cursor, is_space) - cursor.begin());
    if (length >= column_name_limit) return bad(reason, "error parsing column name");
    const std::string column(cursor.substr(0, length));
    cursor.remove_prefix(length);
    if (context.child_side || context.joined) {
        side.text = std::string(gen_table_view_alias(context.table_view)) + "." + column;
        return 0;
    }
    const table_view_rec* const parent = tv_object_find(context.table_view);
    if (const field_rec* member = parent ? member_of_column(*parent, column) : nullptr) {
        side = {bind_text, true, tm_member_name(*member), 0, 1};
        return 0;
    }
    if (std::optional<RelationSide> joined = joined_parent_value(column)) {
        side = std::move(*joined);
        side.text = bind_text;
        return 0;
    }
    sm_tm_command_msgset(
        caller_relation, DM_TM_ERR_COL_NOT_FOUND, TM_EMSG,
        format_text("Column %s not found in tableview %s %s %s", column, std::string(context.table_view),
                    "specified in link", std::string(context.link_name))
            .c_str());
    return DM_TM_COL_NOT_FOUND;
}

int gen_select_info() {
    const Current current;
    if (!current.record) return 0;
    tm_table_view_rec& record = *current.record;
    record.sql_info.reset();
    const LinkView link(record.link);
    if (link.link && (!link.child || link.child->empty())) return no_child(link.name);
    if (link.link && *link.child != record.name) return no_child(link.name, record.name);

    auto info = std::make_shared<sql_info_rec>();
    info->ansi_joins = tm_ansi_joins(-1) != 0;
    info->occurrence_mode = tm_validation_select_running && link.type && !is_seq(link.type);
    info->occurrence = current.occurrence;
    info->parent_occurrence = current.parent_occurrence;
    record.sql_info = info;

    TvWalkList walk;
    if (const int error = tv_walk_server_view_members(walk, record.name, record.link)) return error;
    Generator generator(*info, false);
    int result = 0;
    bool first = true;
    for (const tv_walk_node& node : walk.nodes()) {
        result = generator.add_table_view(node.name, node.link, first);
        first = false;
        if (result != 0) break;
    }
    if (!(info->has_aggregate && info->has_plain_column) && info->having.empty()) info->group_by.clear();
    return result;
}

int gen_validation_info() {
    validation_info.reset();
    const Current current;
    if (!current.record) return 0;
    auto info = std::make_unique<sql_info_rec>();
    info->occurrence = info->parent_occurrence = current.parent_occurrence;
    const LinkView link(current.record->link);
    info->occurrence_mode = link.type && !is_seq(link.type);
    Generator generator(*info, true);
    if (const int error = generator.add_table_view(current.record->name, current.record->link, true)) return error;
    for (const gen_binding& binding : info->parent_bindings) {
        if (binding.relative != 1) continue;
        const int occurrence = binding.occurrence + current.parent_occurrence;
        // A parent value from a joined entry ("@bi(...)", a literal) names no field and has no length: only an empty
        // field leaves the key incomplete.
        if (sm_i_null(binding.value.c_str(), occurrence) == 1 || sm_i_dlength(binding.value.c_str(), occurrence) == 0)
            return DM_TM_ERR_INCOMPLETE_KEY;
    }
    validation_info = std::move(info);
    return 0;
}

int gen_duplicate_key_info() {
    const Current current;
    if (!current.record) return 0;
    tm_table_view_rec& record = *current.record;
    record.sql_info.reset();
    const table_view_rec* const view = tv_object_find(record.name);
    if (!view) return 0;
    const std::string table = text_or_empty(tv_prop_text(*view, DM_TBLNAME));
    if (table.empty()) return no_table(caller_check_key, record.name);
    auto info = std::make_shared<sql_info_rec>();
    info->occurrence = current.occurrence;
    info->parent_occurrence = current.parent_occurrence;
    info->add_select("count(*)", "@dmtmp", gen_append);
    info->add_from(table, gen_table_view_alias(record.name), gen_append);
    sql_info_rec::add_text(info->having, "count(*) > 1", gen_append);
    for (int n = 0, count = tv_prop_count(*view, DM_PKEY); n < count; ++n) {
        sql_info_rec::add_text(info->group_by, text_or_empty(tv_prop_text(*view, DM_PKEY, n)), gen_append);
    }
    record.sql_info = std::move(info);
    return 0;
}

sql_info_rec* gen_validation() { return validation_info.get(); }
void gen_free_validation() { validation_info.reset(); }

}  // namespace kov
