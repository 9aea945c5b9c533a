#include "kpl/language/compiler.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <kov/messages.h>

#include "kpl/language/keywords.h"
#include "kpl/language/quotes.h"
#include "kpl/language/source_lines.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum StatementKind;

constexpr std::size_t max_error_line = 1023;
constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view proc_keyword = "proc";
constexpr char default_step = '1';

bool is_word_character(char c) { return is_alnum(c) || c == '_' || c == '{' || c == '}'; }

// Takes the word at the cursor, and the blanks after it.
std::string take_word(std::string_view& cursor) {
    const std::size_t length = std::ranges::find_if_not(cursor, is_word_character) - cursor.begin();
    std::string word = to_lower(cursor.substr(0, length));
    cursor = rt_skip_blanks(cursor.substr(length));
    return word;
}

bool skip_word(std::string_view& cursor, std::string_view word) {
    std::string_view rest = cursor;
    if (take_word(rest) != word) return false;
    cursor = rest;
    return true;
}

// Splits a text at a word of its own outside quotes: `text` keeps what is before it, and the rest is returned.
std::optional<std::string_view> split_at_word(std::string_view& text, std::string_view word) {
    const auto in_name = [&](std::size_t i) {
        return i < text.size() && (is_alnum(text[i]) || std::string_view("_$.:@").find(text[i]) != npos);
    };
    QuoteTracker quotes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!quotes.is_bare(text[i]) || !starts_with_caseless(text.substr(i), word)) continue;
        const std::size_t end = i + word.size();
        if (in_name(i - 1) || (in_name(end) && text[end] != ':')) continue;
        const std::string_view rest = rt_skip_blanks(text.substr(end));
        text = text.substr(0, i);
        return rest;
    }
    return std::nullopt;
}

// What stands between the parenthesis at the start of the text and its partner.
std::optional<std::string_view> parenthesised(std::string_view text) {
    QuoteTracker quotes;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!quotes.is_bare(text[i])) continue;
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return rt_skip_blanks(text.substr(1, i - 1));
    }
    return std::nullopt;
}

// Each step answers 0 or the message number of an error.
class Compiler {
public:
    Compiler(std::span<const std::string_view> lines, bool keep_sql_semicolon)
        : reader_(lines), keep_sql_semicolon_(keep_sql_semicolon) {}

    CompileResult run() {
        int error = 0;
        while (error == 0 && reader_.read()) error = compile_line(trim(reader_.text()));
        if (error == 0) error = reader_.error();
        if (error == 0 && (body_due_ || open_braces_ > 0)) error = SM_EOT;
        if (error == 0) return {.procedures = std::move(procedures_)};
        return {{}, error, reader_.line_number(), reader_.text().substr(0, max_error_line)};
    }

private:
    int compile_line(std::string_view line) {
        std::string_view text = line;
        const std::string word = take_word(text);
        if (word == proc_keyword) return begin_procedure(ResultType::integer, text);
        if (word == "string" || word == "double") {
            if (!take_word(text).starts_with(proc_keyword)) return SM_VERB_UNKNOWN;
            return begin_procedure(word == "string" ? ResultType::string : ResultType::real, text);
        }
        const Keyword* keyword = find_statement_keyword(word);
        if (!keyword) return compile_assignment(line);
        if (keyword->needs_text && text.empty()) return SM_NOARGS;
        return compile_statement(keyword->kind, text);
    }

    int compile_statement(StatementKind kind, std::string_view text) {
        switch (kind) {
            case for_init: return compile_for(text);
            case math: return compile_assignment(text);
            case break_loop: return std::ranges::all_of(text, is_digit) ? emit(kind, text) : SM_NUMBER;
            case else_branch: return compile_else(text);
            case parms:
                if (skip_word(text, value_parameters_keyword)) kind = value_parameters;
                return emit(kind, text);
            case msg: return compile_message(text);
            case open_brace:
                if (text.starts_with('}')) return emit_bare(empty_block, text.substr(1));
                ++open_braces_;
                return emit_bare(kind, text);
            case close_brace: return --open_braces_ < 0 ? SM_RCURLY : emit_bare(kind, text);
            case next:
            case flush:
            case default_case: return emit_bare(kind, text);
            default: return emit(kind, text);
        }
    }

    int compile_assignment(std::string_view text) { return text.find('=') != npos ? emit(math, text) : SM_EQUALS; }

    // The step comes before the condition, so that the condition is what the body follows and the loop returns to.
    int compile_for(std::string_view text) {
        std::optional<std::string_view> condition = split_at_word(text, kpl_kind_keyword(while_loop));
        if (!condition) return SM_FOR;
        const std::optional<std::string_view> step = split_at_word(*condition, kpl_kind_keyword(for_step));
        emit(for_init, text);
        emit(for_step, step.value_or(text.substr(0, 0)));
        std::string& step_text = procedures_.back().statements.back().text;
        if (step_text.empty()) step_text += default_step;
        return emit(while_loop, *condition);
    }

    int compile_else(std::string_view text) {
        if (body_due_) return SM_ILLELSE;
        if (!skip_word(text, kpl_kind_keyword(if_branch))) return emit_bare(else_branch, text);
        return text.empty() ? SM_NOARGS : emit(else_if, text);
    }

    int compile_message(std::string_view text) {
        const std::optional<StatementKind> kind = find_message_keyword(take_word(text));
        return kind && !text.empty() ? emit(*kind, text) : SM_NOARGS;
    }

    int begin_procedure(ResultType result_type, std::string_view head) {
        if (head.empty() || head.starts_with('(')) return SM_NOARGS;
        procedures_.push_back({std::string(head), position_of(head), result_type});
        const std::size_t list = head.find('(');
        if (list == npos) return 0;
        const std::optional<std::string_view> parameters = parenthesised(head.substr(list));
        return parameters ? emit(value_parameters, *parameters) : SM_MISSPARENS;
    }

    int emit_bare(StatementKind kind, std::string_view text) { return text.empty() ? emit(kind, text) : SM_EXCESS; }

    int emit(StatementKind kind, std::string_view text) {
        const bool keeps_semicolon = keep_sql_semicolon_ && (kind == sql || kind == dbms);
        text = trim_trailing(text);
        while (!keeps_semicolon && text.ends_with(';')) text = trim_trailing(text.substr(0, text.size() - 1));

        if (procedures_.empty()) procedures_.emplace_back();
        procedures_.back().statements.push_back({kind, position_of(text), std::string(text), text.find(':') != npos});
        body_due_ = kind == while_loop || kind == if_branch || kind == else_branch || kind == else_if;
        return 0;
    }

    SourcePosition position_of(std::string_view part) const {
        return {reader_.line_number(),
                part.empty() ? 0 : static_cast<std::size_t>(part.data() - reader_.text().data())};
    }

    LogicalLineReader reader_;
    bool keep_sql_semicolon_;
    Procedures procedures_;
    int open_braces_ = 0;
    bool body_due_ = false;
};

}  // namespace

CompileResult kpl_compile(std::span<const std::string_view> lines, bool keep_sql_semicolon) {
    return Compiler(lines, keep_sql_semicolon).run();
}

}  // namespace kov
