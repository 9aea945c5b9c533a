#include "com/call_text.h"

#include <kov/kpl.h>
#include <kov/messages.h>

#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

// The longest class name that sm_com_obj_create reads.
constexpr std::size_t max_class_name = 255;

std::string_view skip_word(std::string_view text, std::string_view word) {
    return text.starts_with(word) ? rt_skip_blanks(text.substr(word.size())) : text;
}

// Skips the blanks, the function's name and an opening bracket; says whether there was one.
bool skip_call_prefix(std::string_view& text, std::initializer_list<std::string_view> names) {
    text = rt_skip_blanks(text);
    for (const std::string_view name : names) {
        if (text.starts_with(name)) {
            text = rt_skip_blanks(text.substr(name.size()));
            break;
        }
    }
    if (!text.starts_with('(')) return false;
    text = rt_skip_blanks(text.substr(1));
    return true;
}

bool at_end(std::string_view text, bool bracketed) { return text.empty() || (bracketed && text.front() == ')'); }

std::optional<ComMethodCall> fail(ComTextError& error, int message, std::string_view position) {
    error = {message, position};
    return std::nullopt;
}

}  // namespace

CalcError com_eval_arg(calc_value_rec& value, CalcTypes wanted, std::string_view& cursor) {
    cursor = rt_skip_blanks(cursor);
    const int was_in_kpl = sm_set_inkpl(1);
    const CalcError error = calc_eval_value(value, wanted, cursor);
    sm_set_inkpl(was_in_kpl);
    cursor = rt_skip_blanks(cursor);
    return error;
}

std::optional<ComMethodCall> com_parse_method_call(std::string_view text, ComTextError& error) {
    const bool bracketed = skip_call_prefix(text, {"sm_com_call_method", "sm_com_call"});

    ComMethodCall call;
    if (at_end(text, bracketed) || text.front() == ',') return fail(error, SM_COM_NO_OBJECT, text);
    calc_value_rec id;
    const std::string_view id_text = text;
    if (com_eval_arg(id, CalcType::integer, text) || id.integer <= 0) {
        return fail(error, SM_COM_BAD_OBJECT, id_text);
    }
    call.object = id.integer;

    if (!text.starts_with(',')) return fail(error, SM_COM_NO_COMMA, text);
    text = rt_skip_blanks(text.substr(1));
    if (at_end(text, bracketed)) return fail(error, SM_COM_NO_METHOD, text);
    calc_value_rec method;
    const std::string_view method_text = text;
    if (com_eval_arg(method, CalcType::string, text) || method.text.empty()) {
        return fail(error, SM_COM_BAD_METHOD, method_text);
    }
    call.method = std::move(method.text);

    if (text.starts_with(',')) {
        call.arguments = rt_skip_blanks(text.substr(1));
    } else if (!(bracketed ? text.starts_with(')') : text.empty())) {
        return fail(error, SM_COM_NO_COMMA, text);
    }
    return call;
}

std::optional<std::string> com_parse_create_text(std::string_view text, ComTextError& error) {
    text = skip_word(rt_skip_blanks(text), "sm_com_obj_create");
    const bool bracketed = text.starts_with('(');
    if (bracketed) text = rt_skip_blanks(text.substr(1));

    const std::string_view start = text;
    std::optional<std::string> name = ref_scan_argument(text);
    if (!name || name->size() > max_class_name) {
        const std::string_view whole = trim_trailing(start);
        if (bracketed || whole.size() > max_class_name) {
            error = {SM_COM_MISSING_VALUE, start};
            return std::nullopt;
        }
        return std::string(whole);
    }
    text = rt_skip_blanks(text);
    if (bracketed) {
        if (!text.starts_with(')')) {
            error = {SM_COM_NO_COMMA, text};
            return std::nullopt;
        }
        text = rt_skip_blanks(text.substr(1));
    }
    if (!text.empty()) {
        error = {SM_EXCESS, text};
        return std::nullopt;
    }
    return name;
}

}  // namespace kov
