// The writers of KPL's stored forms. Includes stay as they are: they are resolved when a module is loaded.
#include "kovpack/kpl_module.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fields/scanning.h"
#include "kovpack/block_writer.h"
#include "kovpack/compilers.h"
#include "kpl/calc/calc.h"
#include "kpl/language/compiler.h"
#include "kpl/language/source_lines.h"
#include "kpl/language/stored_forms.h"
#include "runtime/bytes.h"
#include "runtime/messages.h"

namespace kov::pack {
namespace {

// The packer runs before there is a message file.
std::string_view problem_of(int compile_error) {
    switch (compile_error) {
        case SM_ILLELSE: return "misplaced else";
        case SM_NUMBER: return "a number is expected";
        case SM_EOT: return "the module ends in a block or a continued line";
        case SM_NOARGS: return "the statement is incomplete";
        case SM_EXCESS: return "unexpected text";
        case SM_FOR: return "for without while";
        case SM_RCURLY: return "} without {";
        case SM_MISSPARENS: return "missing )";
        case SM_ILLCLOSE_COMM: return "*/ without /*";
        case SM_VERB_UNKNOWN: return "proc is expected";
        case SM_UNCLOSED_COMM: return "the comment is not closed";
        case SM_QUOTE: return "a closing quote is missing";
        case SM_SYNTAX: return "a bracket does not match";
        case SM_ORAND: return "an operand is missing";
        case SM_ORATOR: return "an operator is missing";
        case SM_ILL_RIGHT: return ") without (";
        case SM_FNUM: return "a name or a field number is expected";
        case SM_MISMATCH: return "the operand has the wrong type";
        case SM_EQUALS: return "= is expected";
        case SM_DESTINATION: return "the result cannot be stored there";
        case SM_FORMAT: return "the format is not valid";
        case SM_TOO_DEEP: return "the expression is nested too deeply";
        default: return "not a statement";
    }
}

// The shape of an expression: its quotes close, its brackets pair, and it does not end in an operator.
int shape_fault(std::string_view text) {
    constexpr std::string_view openers = "([", closers = ")]", operators = "+-*/^&|=<>!~,";
    std::string open;
    for (std::string_view rest = text; !rest.empty();) {
        const char c = rest.front();
        if (ref_is_quote(c)) {
            if (!ref_scan_quoted(rest)) return SM_QUOTE;
            continue;
        }
        if (openers.find(c) != std::string_view::npos) open += closers[openers.find(c)];
        if (closers.find(c) != std::string_view::npos) {
            if (open.empty() || open.back() != c) return SM_SYNTAX;
            open.pop_back();
        }
        rest.remove_prefix(1);
    }
    if (!open.empty()) return SM_MISSPARENS;
    const std::size_t last = text.find_last_not_of(" \t");
    return last != std::string_view::npos && operators.find(text[last]) != std::string_view::npos ? SM_ORAND : 0;
}

// What can be told of an expression before it runs: its shape, then what parsing it finds without reading or calling
// anything. The rest depends on what its names stand for when it runs. A text that colon expansion changes is only
// known then.
int expression_fault(const kpl_statement_rec& statement) {
    if (const int fault = shape_fault(statement.text)) return fault;
    const CalcError parsed = statement.kind == StatementKind::math ? calc_check_assignments(statement.text)
                                                                   : calc_check_value_text(statement.text);
    return parsed.message;
}

bool is_expression(StatementKind kind) {
    switch (kind) {
        case StatementKind::math:
        case StatementKind::if_branch:
        case StatementKind::else_if:
        case StatementKind::while_loop:
        case StatementKind::return_value: return true;
        default: return false;
    }
}

// The line and the description of the first fault that the module's expressions show before they run.
std::optional<std::pair<int, std::string>> first_expression_fault(const CompileResult& compiled) {
    for (const kpl_proc_rec& procedure : compiled.procedures) {
        for (const kpl_statement_rec& statement : procedure.statements) {
            if (!is_expression(statement.kind) || statement.has_colon) continue;
            if (const int fault = expression_fault(statement)) {
                return std::pair(statement.position.line, format_text("%s: %s", problem_of(fault), statement.text));
            }
        }
    }
    return std::nullopt;
}

std::string describe_error(const CompileResult& result) {
    return format_text("%s%s%s", problem_of(result.error), result.error_line.empty() ? "" : ": ", result.error_line);
}

// Nothing when one of them is too great to store.
std::optional<std::string> stored_numbers(std::initializer_list<std::size_t> numbers) {
    std::string bytes;
    for (const std::size_t number : numbers) {
        if (number > max_stored_number) return std::nullopt;
        if (number >= stored_number_escape) append_u8(bytes, stored_number_escape | static_cast<uint32_t>(number >> 8));
        append_u8(bytes, static_cast<uint32_t>(number));
    }
    return bytes;
}

std::size_t line_of(SourcePosition position) { return static_cast<std::size_t>(position.line); }

std::optional<std::string> statement_head(const kpl_statement_rec& statement, std::string_view text) {
    return stored_numbers({static_cast<std::size_t>(statement.kind), line_of(statement.position),
                           statement.has_colon ? text.rfind(':') : 0,
                           static_cast<std::size_t>(std::ranges::count(text, ':')), text.size()});
}

// The step that a for loop is given when it has none is not in the source; an empty one means the same.
std::string_view text_in_source(const kpl_statement_rec& statement) {
    const bool supplied = statement.kind == StatementKind::for_step && statement.position.offset == 0;
    return supplied ? std::string_view() : statement.text;
}

bool append_index(ItemList& items, const kpl_proc_rec& procedure) {
    const SourcePosition place = procedure.head_position;
    const auto head = procedure.head ? stored_numbers({line_of(place), procedure.head->size(), place.offset}) : "";
    if (!head) return false;
    items.append(ItemCode::kpl_procedure_index, *head);

    std::string run;
    for (const kpl_statement_rec& statement : procedure.statements) {
        const std::optional<std::string> numbers = statement_head(statement, text_in_source(statement));
        const std::optional<std::string> offset = stored_numbers({statement.position.offset});
        if (!numbers || !offset) return false;
        if (run.size() + numbers->size() + offset->size() > max_item_data) {
            items.append(ItemCode::kpl_statement_index, std::exchange(run, {}));
        }
        run += *numbers + *offset;
    }
    return run.empty() || items.append(ItemCode::kpl_statement_index, run);
}

// An index cannot describe a statement that has a comment between its lines.
bool index_gives(const ItemList& items, std::span<const std::string_view> lines, const Procedures& procedures) {
    const std::optional<Procedures> read = kpl_read_item_index(items, lines);
    return read && std::ranges::equal(*read, procedures, [](const kpl_proc_rec& a, const kpl_proc_rec& b) {
               return a.head == b.head &&
                      std::ranges::equal(a.statements, b.statements, {}, text_in_source, text_in_source);
           });
}

// A KPL source is Windows-1252, as the run-time reads one, where these bytes are three letters before the first
// statement. Editors write them in front of UTF-8, and they do not show.
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

std::string compile_kpl(const Source& source) {
    if (source.text.starts_with(utf8_byte_order_mark)) {
        throw PackError(source.path, 1, "the file begins with a UTF-8 byte order mark: save it as Windows-1252 (ANSI)");
    }
    const CompileResult compiled = kpl_compile(split_source_lines(source.text));
    if (compiled.error != 0) throw PackError(source.path, compiled.error_line_number, describe_error(compiled));
    if (const auto fault = first_expression_fault(compiled)) {
        throw PackError(source.path, fault->first, fault->second);
    }

    BlockWriter writer(FileKind::kpl);
    for (const kpl_proc_rec& procedure : compiled.procedures) {
        writer.add(static_cast<int>(MemberTag::procedure), procedure.head ? 1 : 0,
                   procedure.head ? *procedure.head + '\0' : "", static_cast<int>(procedure.result_type));
        std::vector<std::string> records;
        for (const kpl_statement_rec& statement : procedure.statements) {
            const std::optional<std::string> head = statement_head(statement, statement.text);
            if (!head) throw PackError(source.path, statement.position.line, "the module or the statement is too long");
            records.push_back(*head + statement.text + '\0');
        }
        writer.add_records(static_cast<int>(MemberTag::statements), records);
    }
    return writer.finish();
}

void store_kpl_module(ItemList& items, const Value& source) {
    const std::vector<std::string_view> lines = split_source_lines(source.c_text());
    const CompileResult compiled = kpl_compile(lines);
    if (compiled.error != 0)
        source.fail(format_text("line %d: %s", compiled.error_line_number, describe_error(compiled)));
    if (const auto fault = first_expression_fault(compiled)) {
        source.fail(format_text("line %d: %s", fault->first, fault->second));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!items.append_text(ItemCode::kpl_source, lines[i])) source.fail(format_text("line %d is too long", i + 1));
    }

    ItemList indexed = items;
    const auto append = [&](const kpl_proc_rec& procedure) { return append_index(indexed, procedure); };
    if (std::ranges::all_of(compiled.procedures, append) && index_gives(indexed, lines, compiled.procedures)) {
        items = indexed;
    }
}

}  // namespace kov::pack
