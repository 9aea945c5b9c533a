// The pieces of one generated SELECT, collected from a server view's table views before the statements are written,
// so that a transaction model or hook function may change them in between (see the dm_gen_change_ family).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

inline constexpr std::size_t gen_target_limit = 62;
inline constexpr std::size_t gen_alias_limit = 64;

struct gen_select_item {
    std::string expression;
    std::string target;  // the field, variable or property that receives the column
};

struct gen_from_entry {
    std::string table;
    std::string alias;
    std::optional<std::string> verbatim;  // written as it stands: a join, or any entry of an info in ANSI-joins mode
    bool outer = false;                   // the optional side of an outer join
};

enum gen_sort_kind { gen_ascending = 1, gen_descending = 2, gen_unsorted = 3 };

struct gen_order_entry {
    int kind = gen_ascending;
    std::string name;  // a select target
};

// A value for a bind name of the statement: an expression of field references, literals and "##".
struct gen_binding {
    std::string value;
    std::string name;
    std::int32_t occurrence = 0;
    std::int32_t relative = 0;  // nonzero: the occurrence counts from the info's own (parent or current) occurrence
};

enum gen_list_mode { gen_replace_all = 1, gen_append = 2, gen_prepend = 3 };

struct sql_info_rec {
    bool distinct = false;
    std::deque<gen_select_item> select;
    std::deque<gen_from_entry> from;
    std::deque<std::string> relations;  // child column = bound parent value, of sequential links
    std::deque<std::string> joins;      // between the table views of the server view
    std::deque<std::string> where;      // query by example and the application's additions
    std::deque<gen_order_entry> order;
    std::deque<gen_binding> parent_bindings;  // positioned by the parent occurrence
    std::deque<gen_binding> child_bindings;   // positioned by the current occurrence
    std::int32_t occurrence = 0;
    std::int32_t parent_occurrence = 0;
    bool occurrence_mode = false;  // the rows go into one given occurrence, one row at most
    bool has_aggregate = false;
    bool has_plain_column = false;
    bool ansi_joins = false;
    std::deque<std::string> group_by;
    std::deque<std::string> having;
    std::optional<std::string> suffix;

    // Each answers 0, or -2 for a mode that is none of gen_list_mode. An empty text makes no entry; with
    // gen_replace_all it still empties the list.
    int add_select(std::string_view expression, std::string_view target, int mode);
    int add_from(std::string_view table, std::string_view alias, int mode);
    static int add_text(std::deque<std::string>& list, std::string_view text, int mode);
    // Removes the entry of that name; the ascending and descending kinds then add it by the mode.
    int change_order(std::string_view name, int kind, int mode);
    // Replacing either list of bindings empties both.
    int add_binding(bool parent, std::string_view name, std::string_view value, int occurrence, int relative, int mode);
};

// Whether a select expression calls avg, count, max, min or sum outside quoted texts.
bool gen_calls_aggregate(std::string_view expression);

// The alias that qualifies a table view's columns: the text after the last ".", or the whole name.
std::string_view gen_table_view_alias(std::string_view table_view);

}  // namespace kov
