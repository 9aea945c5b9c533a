#include "kpl/calc/parser.h"

#include <optional>
#include <utility>
#include <vector>

#include "fields/numbers.h"
#include "fields/scanning.h"
#include "kpl/calc/builtins.h"
#include "kpl/calc/numerals.h"
#include "kpl/calc/operators.h"
#include "kpl/calc/postfix.h"
#include "kpl/calc/tokens.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view date_literal_start = "@date(";
constexpr std::size_t max_date_literal = 19;

// An operator-precedence parser.
class Parser {
public:
    Parser(Evaluation& evaluation, std::string_view& cursor, ParseGoal goal, Flags<CalcOption> options, bool record)
        : evaluation_(evaluation), cursor_(cursor), goal_(goal), options_(options), repeatable_(record) {}

    bool parse() {
        if (rt_skip_blanks(cursor_).empty()) return fail(SM_NOARGS);
        while (!finished_) {
            const bool blank = !cursor_.empty() && is_space(cursor_.front());
            if (blank && !operand_due_ && waiting_.empty() && options_.has(CalcOption::blank_ends)) break;
            cursor_ = rt_skip_blanks(cursor_);
            if (!(operand_due_ ? take_operand() : take_operator(blank))) return false;
        }
        return true;
    }

    // Nothing when another run could take other steps.
    std::optional<std::vector<Step>> recorded_steps() {
        return repeatable_ ? std::optional(std::move(steps_)) : std::nullopt;
    }

private:
    struct Waiting {
        const calc_token_rec* token;
        const char* position;
        std::string_view builtin_name;
    };

    char peek(std::size_t ahead = 0) const { return ahead < cursor_.size() ? cursor_[ahead] : '\0'; }
    bool fail(int message) { return evaluation_.fail(message, cursor_.data()); }
    bool inside(TokenRole role) const { return !waiting_.empty() && waiting_.back().token->role == role; }
    bool inside(StepAction action) const { return !waiting_.empty() && waiting_.back().token->action == action; }

    bool run(Step step) {
        if (!step.action(evaluation_, step)) return false;
        if (repeatable_) steps_.push_back(std::move(step));
        return true;
    }

    bool push_literal(const char* position, calc_value_rec literal) {
        return run({.action = calc_step::push_literal, .position = position, .literal = std::move(literal)});
    }
    bool push_empty() { return push_literal(cursor_.data(), {}); }

    // Where an operand is expected.

    bool take_operand() {
        if (const calc_token_rec* token = find_prefix_token(cursor_)) {
            if (token->role == TokenRole::prefix && waiting_.empty() && goal_ == ParseGoal::reference) {
                return fail(SM_ORAND);
            }
            return wait(*token);
        }
        operand_due_ = false;
        const char c = peek();
        if (is_digit(c) || (calc_is_decimal_point(c) && is_digit(peek(1)))) return take_number();
        if (ref_is_quote(c)) return take_string();
        switch (c) {
            case ')': return inside(TokenRole::call) ? push_empty() : fail(SM_ILL_RIGHT);
            case ']': return !waiting_.empty() ? push_empty() : fail(SM_ORAND);
            case ',': return push_empty();
            case '#': return take_field_number();
            case '*': return take_name(1);
            case '@': return is_date_literal() ? take_date() : take_name(1 + name_length(cursor_.substr(1)));
            default: break;
        }
        const std::size_t length = name_length(cursor_);
        if (length > 0) return take_name(length);
        return fail(cursor_.empty() || (is_punctuation(c) && c != '.') ? SM_ORAND : SM_FNUM);
    }

    std::size_t name_length(std::string_view text) const {
        const std::string_view name = text.substr(0, ref_name_length(text));
        return options_.has(CalcOption::double_dot) ? name.substr(0, name.find("..")).size() : name.size();
    }

    bool take_name(std::size_t length) {
        const std::string_view name = cursor_.substr(0, std::min(length, max_kpl_name_length));
        cursor_.remove_prefix(length);
        return run({.action = calc_step::push_name, .position = name.data(), .name = name});
    }

    bool take_number() {
        const char* const position = cursor_.data();
        if (peek() == '0' && is_digit(peek(1))) repeatable_ = false;  // An option decides whether it is octal.
        return push_literal(position, scan_number_literal(cursor_));
    }

    bool take_string() {
        const char* const position = cursor_.data();
        std::optional<std::string> text = ref_scan_quoted(cursor_);
        if (!text) return evaluation_.fail(SM_QUOTE, position);
        return push_literal(position, calc_value_rec::of_string(std::move(*text)));
    }

    bool is_date_literal() const {
        return cursor_.starts_with(date_literal_start) && is_digit(peek(date_literal_start.size()));
    }

    bool take_date() {
        const char* const position = cursor_.data();
        const std::size_t close = cursor_.find(')');
        if (close == std::string_view::npos) return fail(SM_MISSPARENS);
        // Which dates can be written depends on the message files in use.
        const std::optional<int> day =
            evaluation_.check_only
                ? 1
                : calc_date_literal(cursor_.substr(0, close).substr(date_literal_start.size(), max_date_literal));
        if (!day) return fail(SM_INVDATE);
        cursor_.remove_prefix(close + 1);
        repeatable_ = false;
        return push_literal(position, calc_value_rec::of_integer(*day));
    }

    bool take_field_number() {
        const bool relative = peek(1) == '+' || peek(1) == '-';
        std::string_view rest = cursor_.substr(1);
        const std::optional<ScannedInteger> number = val_text_to_int_checked(rest);
        if (!number || (relative && evaluation_.place.field == 0)) return fail(SM_FNUM);
        if (rest.size() > 1 && calc_is_decimal_point(rest[0]) && rest[1] == '0') {
            rest.remove_prefix(std::min(rest.find_first_not_of('0', 1), rest.size()));
        }

        repeatable_ = false;
        Operand& operand = evaluation_.push(cursor_.data());
        operand.value.type = CalcType::reference;
        operand.is_signed = relative;
        operand.record().field_number =
            static_cast<int>(std::int64_t{number->value} + (relative ? evaluation_.place.field : 0));
        cursor_ = rest;
        return true;
    }

    // After an operand.

    bool take_operator(bool after_blank) {
        if (peek() == '@' && !after_blank) return take_qualifier();
        const calc_token_rec& token = choose_token();
        while (!waiting_.empty() && waiting_.back().token->stack_power >= token.incoming_power) {
            if (!apply_waiting()) return false;
        }
        finished_ = waiting_.empty() && ends_expression(token.role);
        if (finished_) return true;
        return token.role == TokenRole::closer ? close_bracket(token) : wait(token);
    }

    bool ends_expression(TokenRole role) const {
        if (role == TokenRole::infix || role == TokenRole::range_join) return goal_ == ParseGoal::reference;
        return role == TokenRole::closer || role == TokenRole::terminator || role == TokenRole::argument_join;
    }

    const calc_token_rec& choose_token() {
        if (cursor_.empty()) return end_token;
        const calc_token_rec* token = find_token_after_operand(cursor_);
        if (!token || (token->role == TokenRole::range_join && !is_range(*token))) {
            return options_.has(CalcOption::concatenate) ? implicit_concatenation_token : implicit_join_token;
        }
        if (token->role != TokenRole::call && token->role != TokenRole::subscript) return *token;

        const Operand& operand = evaluation_.top();
        if (operand.shape_varies) repeatable_ = false;
        if (!operand.is_reference()) return end_token;
        const calc_ref_rec* record = operand.value.reference.get();
        if (token->role == TokenRole::subscript) {
            const bool subscripted = record && record->subscript != Subscript::none && record->property_id == 0;
            return subscripted ? end_token : *token;
        }
        if (!record && calc_builtin_lookup(operand.name)) return builtin_call_token;
        return record && record->has_substring() ? end_token : *token;
    }

    bool is_range(const calc_token_rec& token) const {
        return options_.has(CalcOption::double_dot) && (token.text.size() > 1 || cursor_.data()[-1] == '.');
    }

    bool wait(const calc_token_rec& token) {
        const std::string_view builtin_name = &token == &builtin_call_token ? evaluation_.top().name : "";
        waiting_.push_back({&token, cursor_.data(), builtin_name});
        cursor_.remove_prefix(token.text.size());
        operand_due_ = true;
        return true;
    }

    Waiting take_waiting() {
        const Waiting waiting = waiting_.back();
        waiting_.pop_back();
        return waiting;
    }

    bool apply_waiting() {
        const Waiting waiting = take_waiting();
        const TokenRole role = waiting.token->role;
        if (role == TokenRole::terminator) return evaluation_.fail(SM_ORATOR, evaluation_.top().position);
        const bool misplaced =
            (role == TokenRole::argument_join && !inside(TokenRole::call) && !inside(TokenRole::group)) ||
            (role == TokenRole::range_join && !inside(TokenRole::subscript));
        if (misplaced) return evaluation_.fail(SM_SYNTAX, waiting.position);
        return run({.action = waiting.token->action, .position = waiting.position});
    }

    bool close_bracket(const calc_token_rec& token) {
        const Waiting opener = take_waiting();
        if (!token.text.starts_with(opener.token->closer)) return fail(SM_SYNTAX);
        cursor_.remove_prefix(opener.token->closer.size());  // So "]]" can close two subscripts, one at a time.
        if (opener.token->role == TokenRole::group) return true;

        const StepAction action = opener.token->role == TokenRole::call ? action_of_call(opener) : opener.token->action;
        return run({.action = action, .position = opener.position, .name = opener.builtin_name});
    }

    StepAction action_of_call(const Waiting& opener) {
        if (opener.token == &builtin_call_token) {
            if (!inside(calc_step::child) || !calc_builtin_lookup(opener.builtin_name)->takes_parent()) {
                return calc_step::builtin;
            }
            waiting_.pop_back();
            return calc_step::builtin_of_parent;
        }
        const bool qualified = peek() == '@' && !is_space(peek(1));
        const bool whole_target = waiting_.empty() && goal_ == ParseGoal::reference;
        return qualified || whole_target || inside(calc_step::property) ? calc_step::substring : opener.token->action;
    }

    bool take_qualifier() {
        repeatable_ = false;
        const bool of_ldb = peek(1) == '@';
        std::string_view rest = cursor_.substr(of_ldb ? 2 : 1);
        const std::optional<WindowDesignator> window = ref_scan_window_number(rest);
        if (!window || (of_ldb && window->name.empty()) || !evaluation_.top().is_reference()) return fail(SM_MISMATCH);
        calc_ref_rec& record = evaluation_.top().record();
        if (record.qualifier != Qualifier::none || record.object_id != 0) return fail(SM_MISMATCH);

        if (window->name.empty()) {
            record.qualifier = Qualifier::window_number;
        } else if (window->name == "*") {
            record.qualifier = of_ldb ? Qualifier::any_ldb : Qualifier::any_screen;
        } else {
            record.qualifier = of_ldb ? Qualifier::ldb_name : Qualifier::screen_name;
        }
        record.qualifier_name = window->name;
        record.window_number = window->number;
        cursor_ = rest;
        return true;
    }

    Evaluation& evaluation_;
    std::string_view& cursor_;
    const ParseGoal goal_;
    const Flags<CalcOption> options_;
    std::vector<Waiting> waiting_;
    bool operand_due_ = true;
    bool finished_ = false;
    bool repeatable_;
    std::vector<Step> steps_;
};

}  // namespace

bool calc_parse(Evaluation& evaluation, std::string_view& cursor, ParseGoal goal, Flags<CalcOption> options,
                CalcCache* cache) {
    const char* const start = cursor.data();
    const char decimal_character = rt_decimal_char();
    Parser parser(evaluation, cursor, goal, options, cache != nullptr);
    if (!parser.parse()) return false;
    if (std::optional<std::vector<Step>> steps = parser.recorded_steps()) {
        cache->add({start, cursor.data(), decimal_character, NumericShortcut::of(*steps), std::move(*steps)});
    }
    return true;
}

}  // namespace kov
