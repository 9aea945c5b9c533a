#include "kpl/functions/dispatcher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "fields/colon_expansion.h"
#include "fields/globals.h"
#include "fields/numbers.h"
#include "fields/scanning.h"
#include "kpl/functions/argument_mask.h"
#include "kpl/functions/native_call.h"
#include "kpl/functions/tokens.h"
#include "kpl/language/cursor.h"
#include "kpl/run/application_code.h"
#include "kpl/run/call_text.h"
#include "kpl/run/procedure_call.h"
#include "menus/menu/character_menus.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

using NativeArguments = std::vector<NativeArgument>;

constexpr std::string_view no_operation_word = "nop";
constexpr std::string_view force_kpl_word = "kpl";

struct HookText {
    explicit HookText(std::string_view text) : rest(text) { word = scan_procedure_name(rest); }

    std::string_view word;
    std::string_view rest;
};

bool concerns_a_field(HookKind kind) {
    return kind == HookKind::field || kind == HookKind::grid || kind == HookKind::tab_card;
}

CallContext context_of(const HookCall& call) {
    return concerns_a_field(call.kind) ? CallContext{{call.field_number, call.occurrence}, call.number} : CallContext();
}

// Each argument is made in its place. A braced list copies its texts once more, and a copy of a text variant that runs
// out of memory midway leaves, with the toolchain's library, a variant that cannot even be destroyed.
template <typename... Values>
NativeArguments list_of(const Values&... values) {
    NativeArguments list;
    list.reserve(sizeof...(Values));
    (list.emplace_back(values), ...);
    return list;
}

// Nothing for the kinds that have no standard call.
std::optional<NativeArguments> standard_arguments(const HookCall& call) {
    using enum HookKind;
    switch (call.kind) {
        case startup: return list_of(call.text);
        case shutdown:
        case key_playback:
        case key_timeout:
        case status_line: return NativeArguments();
        case character_output:
        case source_control: return list_of(call.number, call.record);
        case check_digit:
            return list_of(call.field_number, call.text, call.occurrence, call.modulus, call.minimum_digits);
        case key_change:
        case insert_mode:
        case key_record:
        case key_filter:
        case idle_timer:
        case periodic_timer: return list_of(call.number);
        case message: return list_of(call.number, call.text, int{call.quiet});
        case field: return list_of(call.field_number, call.text, call.occurrence, call.number);
        case screen:
        case group: return list_of(call.text, call.number);
        case grid: return list_of(call.field_number, call.occurrence, call.number);
        case tab_card: return list_of(call.object_id, call.number);
        default: return std::nullopt;
    }
}

std::vector<std::string> procedure_arguments(const HookCall& call) {
    if (!concerns_a_field(call.kind)) return {call.text, std::to_string(call.number)};
    std::vector<std::string> texts;
    for (const NativeArgument& argument : standard_arguments(call).value_or(NativeArguments())) {
        const int* const number = std::get_if<int>(&argument);
        texts.push_back(number ? std::to_string(*number) : std::get<std::string>(argument));
    }
    return texts;
}

int call_procedure(std::string_view call_text, const HookFunction& function, const HookCall& call) {
    const CallRequest request{.wanted = CalcType::integer,
                              .context = call.kind == HookKind::control ? current_context() : context_of(call),
                              .audience = ErrorAudience::user,
                              .expanded = function.flags.has(FunctionFlag::expanded)};
    const HookText text(call_text);
    if (call.kind == HookKind::control || !text.rest.empty()) return integer_result(kpl_call_text(call_text, request));
    return integer_result(kpl_call_procedure(text.word, procedure_arguments(call), request));
}

// An argument that cannot be evaluated is an empty text or 0.
NativeArgument take_expression(std::string_view& cursor, bool is_text, CalcPlace place) {
    const std::size_t null_length = null_text_argument.size();
    calc_value_rec value;
    const bool is_null = is_text && cursor.starts_with(null_text_argument) &&
                         (cursor.size() == null_length || !ref_is_name_char(cursor[null_length]));
    if (is_null) {
        cursor.remove_prefix(null_length);
    } else if (!cursor.starts_with(',') && !cursor.starts_with(')')) {
        if (calc_eval_value(value, CalcType::string, cursor, place)) value = {};
    }
    skip_character(cursor, ',');
    if (is_null) return static_cast<void*>(nullptr);
    return is_text ? NativeArgument(std::move(value.text)) : NativeArgument(leading_integer(value.text));
}

NativeArgument take_word(std::string_view& cursor, bool is_text) {
    std::string_view token = kpl_next_token(cursor);
    if (is_text) return kpl_copy_token(token);
    while (!token.empty() && ref_is_quote(token.front())) token.remove_prefix(1);
    return val_text_to_int(token, 0);
}

NativeArguments kpl_parse_call_args(const HookFunction& function, std::string_view text, CalcPlace place) {
    const bool expressions = function.flags.has(FunctionFlag::prototyped) && skip_character(text, '(');
    NativeArguments arguments;
    for (std::size_t i = 0; i < argument_count(function.argument_mask); ++i) {
        const bool is_text = is_text_argument(function.argument_mask, i);
        arguments.push_back(expressions ? take_expression(text, is_text, place) : take_word(text, is_text));
    }
    return arguments;
}

// Nothing when the function cannot be called.
std::optional<NativeArguments> native_arguments(const HookFunction& function, const HookCall& call) {
    const std::uint8_t mask = function.argument_mask;
    if (mask == no_prototype && call.kind != HookKind::control) return standard_arguments(call);

    const CalcPlace place = (running_frame() ? current_context() : context_of(call)).place;
    std::optional<std::string> expanded;
    if (!function.flags.has(FunctionFlag::expanded))
        ref_colon_expand(expanded, function.text, place.field, place.occurrence);
    std::string text = expanded.value_or(function.text);
    if (mask == no_prototype || mask == raw_text_prototype) return NativeArguments{std::move(text)};
    if (!lists_arguments(mask)) return std::nullopt;
    return kpl_parse_call_args(function, HookText(text).rest, place);
}

calc_value_rec call_native(const HookFunction& function, const HookCall& call) {
    std::optional<NativeArguments> arguments = native_arguments(function, call);
    if (!arguments) return {};

    std::optional<FrameSuspension> suspension;
    if (call.kind == HookKind::control) suspension.emplace();
    const bool in_menu_mode = menu_char_is_open();
    if (in_menu_mode) menu_char_leave_mode();
    const ApplicationCodeRuns running;
    calc_value_rec result = kpl_call_with_values(function, call.kind, *arguments);
    if (in_menu_mode) menu_char_enter_mode();
    return result;
}

// The members of the result that its type does not use are 0 or empty.
calc_value_rec dispatch(const HookFunction& function, const HookCall& call) {
    const HookText text(function.text);
    if (text.word == no_operation_word) return {};
    if (text.word == force_kpl_word) return calc_value_rec::of_integer(call_procedure(text.rest, function, call));
    if (function.is_kpl()) {
        return calc_value_rec::of_integer(text.word.empty() ? 0 : call_procedure(function.text, function, call));
    }

    const bool barred = function.flags.has(FunctionFlag::not_in_test_mode) && call.kind != HookKind::key_timeout;
    if (editor_test_mode && barred) return {};
    if (function.language == KOV_LANGUAGE_NATIVE && function.function) return call_native(function, call);
    if (!editor_test_mode) show_kpl_error(format_text("%s (%s)", sm_msg_get(SM_NOFUNC), text.word));
    return {};
}

}  // namespace

HookCall HookCall::simple(HookKind kind, int number) { return {.kind = kind, .number = number}; }
HookCall HookCall::startup(std::string_view text) { return {.kind = HookKind::startup, .text = std::string(text)}; }
HookCall HookCall::character_output(int& character) {
    return {.kind = HookKind::character_output, .number = -1, .record = &character};
}
HookCall HookCall::check_digit(int field, std::string_view text, int occurrence, int modulus, int minimum_digits) {
    return {.kind = HookKind::check_digit,
            .text = std::string(text),
            .field_number = field,
            .occurrence = occurrence,
            .modulus = modulus,
            .minimum_digits = minimum_digits};
}
HookCall HookCall::message(int message_number, std::string_view text, bool quiet) {
    return {.kind = HookKind::message, .number = message_number, .text = std::string(text), .quiet = quiet};
}
HookCall HookCall::field(int field, std::string_view contents, int occurrence, int event_flags) {
    return {HookKind::field, event_flags, std::string(contents), nullptr, field, occurrence};
}
HookCall HookCall::screen(std::string_view name, int event_flags) {
    return {HookKind::screen, event_flags, std::string(name)};
}
HookCall HookCall::group(std::string_view name, int event_flags) {
    return {HookKind::group, event_flags, std::string(name)};
}
HookCall HookCall::control() { return {HookKind::control}; }
HookCall HookCall::source_control(int request, void* record) {
    return {.kind = HookKind::source_control, .number = request, .record = record};
}
HookCall HookCall::grid(int field, int occurrence, int event_flags) {
    return {.kind = HookKind::grid, .number = event_flags, .field_number = field, .occurrence = occurrence};
}
HookCall HookCall::tab_card(int field, int occurrence, int event_flags, int object_id) {
    return {HookKind::tab_card, event_flags, {}, nullptr, field, occurrence, object_id};
}

int kpl_call_hook_function(const HookFunction& function, HookCall call) { return dispatch(function, call).integer; }

std::string kpl_hook_string_result(const HookFunction& function, HookCall call) {
    return dispatch(function, call).text;
}

double kpl_hook_double_result(const HookFunction& function, HookCall call) { return dispatch(function, call).real; }

int run_hook(std::string_view hook_text, HookCall call) {
    return dispatch(kpl_find_installed(call.kind, hook_text), call).integer;
}

std::optional<int> run_single_hook(HookKind slot, HookCall call) {
    const installed_function_rec* const row = single_hook(slot);
    return row ? std::optional(dispatch(HookFunction(*row), call).integer) : std::nullopt;
}

std::optional<int> run_single_hook(HookCall call) {
    const HookKind slot = call.kind;
    return run_single_hook(slot, std::move(call));
}

}  // namespace kov
