#include "tm/select_statements.h"

#include <algorithm>
#include <optional>

#include <kov/messages.h>

#include "dm/text_builder.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int no_select_columns = -15;

template <typename List, typename Write>
void join(TextBuilder& out, const List& list, std::string_view separator, Write&& write) {
    bool first = true;
    for (const auto& entry : list) {
        if (!first) out << separator;
        first = false;
        write(entry);
    }
}

void write_from(TextBuilder& out, const sql_info_rec& info) {
    bool separate = false;
    for (const gen_from_entry& entry : info.from) {
        // The parent table is written inside the join that follows, which is separated as the table would be.
        if (entry.verbatim && entry.verbatim->empty()) continue;
        // In ANSI mode a join continues the entry before it; a table after it, such as one a hook adds, is a new one.
        const bool continues = info.ansi_joins && entry.verbatim && entry.verbatim->starts_with(' ');
        if (separate && !continues) out << ", ";
        if (entry.verbatim) {
            out << *entry.verbatim;
            separate = true;
            continue;
        }
        out << entry.table;
        if (!entry.alias.empty() && entry.alias != entry.table) out << " " << entry.alias;
        separate = true;
    }
}

void write_condition_group(TextBuilder& out, const std::deque<std::string>& conditions) {
    out << "(";
    join(out, conditions, " and ", [&](const std::string& condition) { out << "(" << condition << ")"; });
    out << ")";
}

void write_where(TextBuilder& out, const sql_info_rec& info) {
    std::vector<const std::deque<std::string>*> groups;
    for (const auto* group : {&info.relations, &info.joins, &info.where}) {
        if (group == &info.joins && info.ansi_joins) continue;
        if (!group->empty()) groups.push_back(group);
    }
    if (groups.empty()) return;
    out << " where ";
    join(out, groups, " and ", [&](const std::deque<std::string>* group) { write_condition_group(out, *group); });
}

void write_order(TextBuilder& out, const sql_info_rec& info) {
    bool first = true;
    for (const gen_order_entry& entry : info.order) {
        const auto item = std::ranges::find(info.select, entry.name, &gen_select_item::target);
        if (item == info.select.end()) continue;
        out << (first ? " order by " : ", ") << std::to_string(item - info.select.begin() + 1)
            << (entry.kind == gen_descending ? " desc" : " asc");
        first = false;
    }
}

// Nothing when memory ran out.
std::optional<std::string> declaration(const sql_info_rec& info, std::string_view cursor) {
    TextBuilder out;
    out << "declare " << cursor << " cursor for select " << (info.distinct ? "distinct " : "");
    join(out, info.select, ", ", [&](const gen_select_item& item) { out << item.expression; });
    out << " from ";
    write_from(out, info);
    write_where(out, info);
    if (!info.group_by.empty()) {
        out << " group by ";
        join(out, info.group_by, ", ", [&](const std::string& entry) { out << entry; });
    }
    if (!info.having.empty()) {
        out << " having ";
        write_condition_group(out, info.having);
    }
    write_order(out, info);
    if (info.suffix) out << " " << *info.suffix;
    return out.take();
}

int write_bindings(std::string& out, const std::deque<gen_binding>& bindings, int base) {
    for (const gen_binding& binding : bindings) {
        out += out.ends_with(" using ") ? "" : ", ";
        out.append(binding.name).append(" = ");
        if (const int error = gen_write_value(binding.value, gen_occurrence_text(binding, base), out)) return error;
    }
    return 0;
}

std::size_t number_length(std::string_view text) {
    std::size_t i = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
    const std::size_t digits_start = i;
    while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) ++i;
    const std::string_view digits = text.substr(digits_start, i - digits_start);
    const bool valid = std::ranges::any_of(digits, is_digit) && std::ranges::count(digits, '.') <= 1;
    return valid ? i : 0;
}

}  // namespace

std::string gen_occurrence_text(const gen_binding& binding, int base) {
    if (binding.relative != 0) return "[" + std::to_string(binding.occurrence + base) + "]";
    return binding.occurrence != 0 ? "[" + std::to_string(binding.occurrence) + "]" : "";
}

int gen_write_value(std::string_view value, std::string_view occurrence, std::string& out) {
    std::string written;
    for (std::string_view rest = rt_skip_blanks(value); !rest.empty(); rest = rt_skip_blanks(rest)) {
        if (!written.empty()) written += ' ';
        const char c = rest.front();
        if (ref_is_quote(c)) {
            // As written, escapes included: the USING list reads it with the same rules.
            std::string_view after = rest;
            if (!ref_scan_quoted(after)) return SM_QUOTE;
            const std::size_t length = rest.size() - after.size();
            written += rest.substr(0, length);
            rest.remove_prefix(length);
        } else if (is_digit(c) || ((c == '+' || c == '-' || c == '.') && rest.size() > 1)) {
            const std::size_t length = number_length(rest);
            if (length == 0) return SM_NUMBER;
            written += rest.substr(0, length);
            rest.remove_prefix(length);
        } else if (rest.starts_with("##")) {
            written += "##";
            rest.remove_prefix(2);
        } else if (starts_with_caseless(rest, "@bi(")) {
            const std::size_t closing = rest.find(')');
            if (closing == std::string_view::npos) return SM_FNUM;
            written.append(rest.substr(0, closing + 1)).append(occurrence);
            rest.remove_prefix(closing + 1);
        } else {
            const auto designator = ref_scan_field_designator(rest);
            if (!designator) return SM_FNUM;
            written.append(*designator).append(occurrence);
            const std::size_t word_end = std::min(
                rest.find("##"), static_cast<std::size_t>(std::ranges::find_if(rest, is_space) - rest.begin()));
            written += rest.substr(0, word_end);
            rest.remove_prefix(word_end);
        }
    }
    out += written;
    return 0;
}

int gen_build_select(const sql_info_rec& info, std::string_view cursor, gen_positions positions,
                     std::vector<std::string>& out) {
    if (info.select.empty()) return no_select_columns;
    const std::string name(cursor);
    std::optional<std::string> declared = declaration(info, cursor);
    if (!declared) return SM_MALLOC;
    std::vector<std::string> built;
    built.push_back(std::move(*declared));

    std::string alias = "with cursor " + name + " alias ";
    bool first = true;
    for (const gen_select_item& item : info.select) {
        alias += (first ? "" : ", ") + item.target;
        first = false;
    }
    built.push_back(std::move(alias));
    if (info.occurrence_mode) {
        built.push_back("with cursor " + name + " occur " + std::to_string(positions.parent_occurrence) + " max 1");
    }

    std::string execute = "with cursor " + name + " execute";
    if (!info.parent_bindings.empty() || !info.child_bindings.empty()) {
        execute += " using ";
        if (const int error = write_bindings(execute, info.parent_bindings, positions.parent_occurrence)) return error;
        if (const int error = write_bindings(execute, info.child_bindings, positions.occurrence)) return error;
    }
    built.push_back(std::move(execute));
    std::ranges::move(built, std::back_inserter(out));
    return 0;
}

}  // namespace kov
