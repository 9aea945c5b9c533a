#include "kpl/calls.h"

#include <kov/kpl.h>
#include <kov/messages.h>

#include "kpl/functions/dispatcher.h"
#include "kpl/run/call_text.h"
#include "kpl/run/error_report.h"
#include "kpl/run/procedure_call.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

CallRequest request_of(CalcType wanted, Flags<CallOption> options) {
    return {.wanted = wanted,
            .audience = options.has(CallOption::quiet) ? ErrorAudience::nobody : ErrorAudience::caller,
            .expanded = options.has(CallOption::expanded)};
}

}  // namespace

CallResult kpl_call_text_value(std::string_view call_text, CalcType wanted, Flags<CallOption> options) {
    return kpl_call_text(call_text, request_of(wanted, options));
}

CallResult kpl_call_named_function(std::string_view call_text, Flags<CallOption> options) {
    HookFunction function = kpl_find_installed(HookKind::control, call_text);
    if (function.is_kpl()) return kpl_call_text_value(call_text, CalcType::none, options);

    function.flags.set(FunctionFlag::expanded, options.has(CallOption::expanded));
    if (function.flags.has(FunctionFlag::text_result)) {
        return {.value = calc_value_rec::of_string(kpl_hook_string_result(function, HookCall::control()))};
    }
    if (function.flags.has(FunctionFlag::double_result)) {
        return {.value = calc_value_rec::of_real(kpl_hook_double_result(function, HookCall::control()))};
    }
    return {.value = calc_value_rec::of_integer(kpl_call_hook_function(function, HookCall::control()))};
}

CallResult kpl_call_proc_with_values(std::string_view name, std::span<const std::string> arguments,
                                     Flags<CallOption> options, std::span<const ArgumentNumber> numbers) {
    CallRequest request = request_of(CalcType::none, options);
    request.argument_numbers = numbers;
    if (const int error = kpl_argument_limit_error(arguments, numbers)) {
        report_call_error(error, name, request.audience);
        return {.error = error};
    }
    return kpl_call_procedure(name, arguments, request);
}

bool kpl_is_running() { return running_frame() != nullptr; }

CalcPlace kpl_current_place() { return current_context().place; }

}  // namespace kov

using namespace kov;

int sm_kplcall(const char* call_text) try {
    return integer_result(kpl_call_text_value(text_view(call_text), CalcType::integer));
}
KOV_BOUNDARY(-1)

char* sm_skplcall(const char* call_text) try {
    const CallResult result = kpl_call_text_value(text_view(call_text), CalcType::string);
    return result && result.value.is_text() ? allocate_text(result.value.text) : nullptr;
}
KOV_BOUNDARY({})

double sm_dkplcall(const char* call_text) try {
    const CallResult result = kpl_call_text_value(text_view(call_text), CalcType::real);
    if (!result) return result.error == SM_NONAME ? result.error : -1.0;
    return result.value.type == CalcType::real ? result.value.real : result.value.integer;
}
KOV_BOUNDARY({})

int sm_set_inkpl(int in_kpl) try {
    const bool was_running = kpl_is_running();
    if (current_frame) current_frame->suspended = in_kpl == 0;
    return was_running;
}
KOV_BOUNDARY(-1)
