#include <string>

#include <kov/kpl.h>
#include <kov/messages.h>

#include "fields/scanning.h"
#include "kpl/calls.h"
#include "kpl/functions/dispatcher.h"
#include "kpl/run/handlers.h"

namespace kov {
namespace {

constexpr std::size_t max_call_text = 2048;
constexpr Flags<CallOption> statement_call = {CallOption::quiet, CallOption::expanded};

// A result that is a text stays as it is, even when it looks like a number.
CalcError call_in_expression(Execution& run) {
    calc_value_rec value;
    if (const CalcError error = run.evaluate(value, {CalcType::string, CalcType::integer, CalcType::real}))
        return error;
    if (const CalcError error = run.expect_end()) return error;
    run.retvar.store(value);
    return {};
}

enum class Callees { procedures, functions_too };

CalcError make_call(Execution& run, Callees callees) {
    if (run.text.empty()) return run.error(SM_NOARGS);
    if (run.text.size() > max_call_text) return {SM_EOL};

    const std::size_t name_length = ref_name_length(run.text);
    const bool is_expression = name_length > 0 && run.text.substr(name_length).starts_with('(');
    if (is_expression && callees == Callees::functions_too) return call_in_expression(run);

    const CallResult result = callees == Callees::functions_too
                                  ? kpl_call_named_function(run.text, statement_call)
                                  : kpl_call_text_value(run.text, CalcType::none, statement_call);
    if (result) run.retvar.store(result.value);
    return run.error(result.error);
}

// They report their own errors.
CalcError manage_modules(Execution& run, int (*action)(const char* names)) {
    action(std::string(run.text).c_str());
    return {};
}

}  // namespace

namespace statement {

CalcError call(Execution& run) { return make_call(run, Callees::functions_too); }
CalcError kpl(Execution& run) { return make_call(run, Callees::procedures); }

CalcError atch(Execution& run) {
    const kpl_frame_rec& frame = run.frame;
    const std::string_view name = ref_scan_word(run.text);
    const int flags = frame.context.event_flags;
    const bool passes_contents = run.text.empty() && flags != CallContext::no_event && frame.arguments.size() > 1;
    const HookCall call = HookCall::field(run.place().field, passes_contents ? frame.arguments[1] : run.text,
                                          run.place().occurrence, flags != 0 ? flags : CallContext::no_event);
    run.retvar.store(calc_value_rec::of_integer(run_hook(name, call)));
    return {};
}

CalcError retvar(Execution& run) {
    run.retvar.clear();
    const CalcError error = run.text.empty() ? CalcError() : run.take_target(run.retvar.named());
    return error ? error : run.expect_end();
}

CalcError load(Execution& run) { return manage_modules(run, sm_kplload); }
CalcError make_public(Execution& run) { return manage_modules(run, sm_kplpublic); }
CalcError unload(Execution& run) { return manage_modules(run, sm_kplunload); }

}  // namespace statement
}  // namespace kov
