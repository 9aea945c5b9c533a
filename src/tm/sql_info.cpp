#include "tm/sql_info.h"

#include <algorithm>
#include <array>

#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t order_name_limit = 62;
constexpr std::size_t bind_name_limit = 64;
constexpr std::size_t aggregate_word_limit = 9;

std::string cut(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

bool is_mode(int mode) { return mode == gen_replace_all || mode == gen_append || mode == gen_prepend; }

// Adds by the mode an entry that `make` gives, unless `empty`.
template <typename List, typename Make>
int add_by_mode(List& list, int mode, bool empty, Make&& make) {
    if (!is_mode(mode)) return -2;
    if (mode == gen_replace_all) list.clear();
    if (empty) return 0;
    if (mode == gen_prepend) {
        list.push_front(make());
    } else {
        list.push_back(make());
    }
    return 0;
}

bool is_word_char(char c) { return is_alnum(c) || c == '_'; }

}  // namespace

int sql_info_rec::add_select(std::string_view expression, std::string_view target, int mode) {
    return add_by_mode(select, mode, expression.empty(), [&] {
        return gen_select_item{std::string(expression), cut(target, gen_target_limit)};
    });
}

int sql_info_rec::add_from(std::string_view table, std::string_view alias, int mode) {
    return add_by_mode(from, mode, table.empty(), [&] {
        gen_from_entry entry{std::string(table), cut(alias, gen_alias_limit), std::nullopt, false};
        if (starts_with_caseless(table, ":{outerjoin")) {
            entry.verbatim = std::string(table);
        } else if (ansi_joins) {
            // The alias follows when it is not the table's own name.
            std::string verbatim(table);
            if (!entry.alias.empty() && entry.alias != table) verbatim.append(" ").append(entry.alias);
            entry.verbatim = std::move(verbatim);
        }
        return entry;
    });
}

int sql_info_rec::add_text(std::deque<std::string>& list, std::string_view text, int mode) {
    return add_by_mode(list, mode, text.empty(), [&] { return std::string(text); });
}

int sql_info_rec::change_order(std::string_view name, int kind, int mode) {
    if (!is_mode(mode)) return -2;
    const std::string key = cut(name, order_name_limit);
    std::erase_if(order, [&](const gen_order_entry& entry) { return entry.name == key; });
    const bool sorted = kind == gen_ascending || kind == gen_descending;
    return add_by_mode(order, mode, !sorted || key.empty(), [&] { return gen_order_entry{kind, key}; });
}

int sql_info_rec::add_binding(bool parent, std::string_view name, std::string_view value, int occurrence, int relative,
                              int mode) {
    if (!is_mode(mode)) return -2;
    if (mode == gen_replace_all) {
        parent_bindings.clear();
        child_bindings.clear();
    }
    std::deque<gen_binding>& list = parent ? parent_bindings : child_bindings;
    return add_by_mode(list, mode == gen_replace_all ? gen_append : mode, name.empty() || value.empty(), [&] {
        return gen_binding{std::string(value), cut(name, bind_name_limit), occurrence, relative};
    });
}

bool gen_calls_aggregate(std::string_view expression) {
    static constexpr std::array<std::string_view, 5> aggregates = {"avg", "count", "max", "min", "sum"};
    for (std::size_t i = 0; i < expression.size();) {
        const char c = expression[i];
        if (c == '\'' || c == '"') {
            const std::size_t closing = expression.find(c, i + 1);
            if (closing == std::string_view::npos) return false;
            i = closing + 1;
            continue;
        }
        if (!is_word_char(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < expression.size() && is_word_char(expression[i])) ++i;
        const std::string_view word = expression.substr(start, i - start).substr(0, aggregate_word_limit);
        std::size_t next = i;
        while (next < expression.size() && (expression[next] == ' ' || expression[next] == '\t')) ++next;
        if (next < expression.size() && expression[next] == '(' &&
            std::ranges::any_of(aggregates, [&](std::string_view name) { return equals_caseless(word, name); })) {
            return true;
        }
    }
    return false;
}

std::string_view gen_table_view_alias(std::string_view table_view) {
    const std::size_t dot = table_view.rfind('.');
    return dot == std::string_view::npos ? table_view : table_view.substr(dot + 1);
}

}  // namespace kov
