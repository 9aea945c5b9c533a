#include "kpl/run/call_text.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <kov/messages.h>

#include "kpl/calc/numerals.h"
#include "kpl/language/cursor.h"
#include "kpl/language/quotes.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_name_length = 260;

std::string_view scan_name(std::string_view& cursor, bool ends_at_parenthesis) {
    cursor = rt_skip_blanks(cursor);
    std::string_view name;
    if (!cursor.empty() && is_kpl_quote(cursor.front())) {
        name = cursor.substr(1, cursor.find(cursor.front(), 1) - 1);
        cursor.remove_prefix(std::min(name.size() + 2, cursor.size()));
    } else {
        const auto ends_name = [&](char c) { return is_space(c) || (ends_at_parenthesis && c == '('); };
        name = {cursor.begin(), std::ranges::find_if(cursor, ends_name)};
        cursor.remove_prefix(name.size());
    }
    cursor = rt_skip_blanks(cursor);
    return name.substr(0, max_name_length);
}

// Nothing when its quote is not closed.
std::optional<std::string> scan_word(std::string_view& cursor, bool in_parentheses) {
    const char quote = is_kpl_quote(cursor.front()) ? cursor.front() : '\0';
    const auto ends_word = [&](char c) {
        return quote ? c == quote : is_space(c) || c == ',' || (in_parentheses && c == ')');
    };
    std::string word;
    std::size_t i = quote ? 1 : 0;
    for (; i < cursor.size() && !ends_word(cursor[i]); ++i) {
        if (cursor[i] == '\\' && i + 1 < cursor.size()) ++i;
        word += cursor[i];
    }
    if (quote && i++ == cursor.size()) return std::nullopt;
    cursor.remove_prefix(i);
    return word;
}

Arguments within_limit(std::vector<std::string> texts) {
    const int error = kpl_argument_limit_error(texts);
    return error == 0 ? Arguments{std::move(texts)} : Arguments{.error = error};
}

}  // namespace

int kpl_argument_limit_error(std::span<const std::string> texts, std::span<const ArgumentNumber> numbers) {
    std::size_t bytes = 0;
    std::size_t unwritten = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        bytes += texts[i].size() + 1;
        if (argument_text_unwritten(texts, numbers, i)) ++unwritten;
    }
    // Digits are only counted when the longest of them could pass the limit.
    if (bytes + unwritten * integer_digits_at_most > max_call_argument_bytes) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (argument_text_unwritten(texts, numbers, i)) {
                bytes += std::string_view(IntegerText(numbers[i].value)).size();
            }
        }
    }
    return texts.size() <= max_call_arguments && bytes <= max_call_argument_bytes ? 0 : SM_EOL;
}

std::string_view scan_module_name(std::string_view& cursor) { return scan_name(cursor, false); }
std::string_view scan_procedure_name(std::string_view& cursor) { return scan_name(cursor, true); }

Arguments kpl_parse_word_args(std::string_view text) {
    const bool enclosed = skip_character(text, '(');
    std::vector<std::string> words;
    while (words.size() < max_call_arguments && !text.empty() && !(enclosed && text.starts_with(')'))) {
        std::optional<std::string> word = scan_word(text, enclosed);
        if (!word) return {.error = SM_QUOTE};
        words.push_back(std::move(*word));
        skip_character(text, ',');
    }
    return within_limit(std::move(words));
}

Arguments kpl_parse_expr_args(std::string_view text, CalcPlace place) {
    const bool enclosed = skip_character(text, '(');
    const auto at_list_end = [&] { return text.empty() || text.starts_with(')'); };
    std::vector<std::string> values;
    for (bool more = !at_list_end(); more; more = values.size() < max_call_arguments && skip_character(text, ',')) {
        calc_value_rec value;
        if (!at_list_end() && !text.starts_with(',')) {
            if (const CalcError error = calc_eval_value(value, CalcType::string, text, place)) {
                return {.error = static_cast<int>(error.message)};
            }
        }
        values.push_back(std::move(value.text));
    }
    if (enclosed && !skip_character(text, ')')) return {.error = SM_MISSPARENS};
    return trim(text).empty() ? within_limit(std::move(values)) : Arguments{.error = SM_EXCESS};
}

}  // namespace kov
