#include "kpl/run/procedure_call.h"

#include <optional>
#include <vector>

#include <kov/messages.h>

#include "fields/colon_expansion.h"
#include "kpl/calc/numerals.h"
#include "kpl/modules/loader.h"
#include "kpl/modules/resident_modules.h"
#include "kpl/run/application_code.h"
#include "kpl/run/call_text.h"
#include "kpl/run/executor.h"
#include "kpl/run/nesting.h"
#include "kpl/trace/kpl_events.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

// What a call runs. Its module lasts until the call ends: `owner` holds it, or it is the running frame's module.
struct Callee {
    static Callee owning(std::shared_ptr<kpl_module_rec> module, const kpl_proc_rec* procedure,
                         VariableScope* variables, bool is_module_entry = false) {
        kpl_module_rec* const held = module.get();
        return {std::move(module), held, procedure, variables, is_module_entry};
    }

    std::shared_ptr<kpl_module_rec> owner{};
    kpl_module_rec* module = nullptr;
    const kpl_proc_rec* procedure = nullptr;  // null: there is nothing to run
    VariableScope* variables = nullptr;       // of the module; null: fresh ones for this call
    bool is_module_entry = false;
};

Callee in_resident_module(const std::shared_ptr<kpl_module_rec>& module, std::string_view name) {
    const kpl_proc_rec* procedure = module ? module->find_procedure(name) : nullptr;
    return procedure ? Callee::owning(module, procedure, &module->variables) : Callee();
}

// Among the modules in memory; the result has no module when none answers to the name.
Callee kpl_find_procedure(std::string_view name) {
    if (kpl_frame_rec* const frame = running_frame()) {
        if (const kpl_proc_rec* procedure = frame->module->find_procedure(name)) {
            return {.module = frame->module, .procedure = procedure, .variables = &frame->module_variables};
        }
    }
    if (current_screen) {
        if (Callee callee = in_resident_module(current_screen->kpl_module, name); callee.module) return callee;
    }
    if (Callee callee = in_resident_module(find_public_module_with(name), name); callee.module) return callee;

    const std::shared_ptr<kpl_module_rec> loaded = find_loaded_module(name);
    const bool has_code = loaded && !loaded->procedures.empty();
    return Callee::owning(loaded, has_code ? &loaded->procedures.front() : nullptr, nullptr, true);
}

const char* traced_name(const kpl_frame_rec& frame) {
    return frame.procedure.head ? frame.procedure.head->c_str() : frame.module->name.c_str();
}

void trace_start(const kpl_frame_rec& frame) {
    trace(KplTrace::module_info, frame.module->name.c_str(), static_cast<int>(frame.module->source_form));
    trace(KplTrace::procedure_start, traced_name(frame));
    std::vector<TracedArgument> arguments;
    for (const std::string& argument : frame.arguments) arguments.push_back(TracedArgument::of(argument));
    trace_arguments(arguments);
}

CalcType type_of(ResultType type) {
    return type == ResultType::string ? CalcType::string
           : type == ResultType::real ? CalcType::real
                                      : CalcType::integer;
}

CallResult kpl_run_frame(const Callee& callee, std::span<const std::string> arguments, const CallRequest& request);

bool has_unwritten_argument(std::span<const std::string> texts, std::span<const ArgumentNumber> numbers) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (argument_text_unwritten(texts, numbers, i)) return true;
    }
    return false;
}

// A call whose arguments are read as a whole (traced, or serving an event) gets every text written. Apart, so that
// the frames of other calls stay as small as they were: deep recursion runs into the nesting limit, not the stack's.
[[gnu::noinline]] CallResult run_with_written_arguments(const Callee& callee, std::span<const std::string> texts,
                                                        const CallRequest& request) {
    std::vector<std::string> written(texts.begin(), texts.end());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (argument_text_unwritten(texts, request.argument_numbers, i)) {
            written[i] = std::string_view(IntegerText(request.argument_numbers[i].value));
        }
    }
    return kpl_run_frame(callee, written, request);
}

// A module without lasting variables gets fresh ones for the call. Apart, like the above.
[[gnu::noinline]] CallResult run_with_fresh_variables(const Callee& callee, std::span<const std::string> arguments,
                                                      const CallRequest& request) {
    VariableScope variables;
    Callee with_variables = callee;
    with_variables.variables = &variables;
    return kpl_run_frame(with_variables, arguments, request);
}

CallResult kpl_run_frame(const Callee& callee, std::span<const std::string> arguments, const CallRequest& request) {
    if (!callee.procedure) return {.value = calc_value_rec::of_integer(0)};
    if (!request.argument_numbers.empty() && (trace_hook || request.context.event_flags != CallContext::no_event) &&
        has_unwritten_argument(arguments, request.argument_numbers)) {
        return run_with_written_arguments(callee, arguments, request);
    }
    if (!callee.variables) return run_with_fresh_variables(callee, arguments, request);
    const Nesting nesting;
    if (Nesting::too_deep()) return {.error = SM_TOO_DEEP};
    const CalcType type = type_of(callee.procedure->result_type);
    if (type == CalcType::string && request.wanted != type && request.wanted != CalcType::none) {
        return {.error = SM_MISMATCH};
    }

    kpl_frame_rec frame{.procedure = *callee.procedure,
                        .module = callee.module,
                        .module_variables = *callee.variables,
                        .is_module_entry = callee.is_module_entry,
                        .context = request.context,
                        .arguments = arguments,
                        .argument_numbers = request.argument_numbers};
    const ScopedValue pushed(current_frame, &frame);
    const ApplicationCodeRuns running;
    if (trace_hook) trace_start(frame);
    CallResult result{.value = {.type = type}};
    kpl_execute_statements(frame, result.value);
    trace(KplTrace::procedure_end, traced_name(frame));
    return result;
}

// The callee that `kept` holds for calls from `frame`; it has no procedure once something it depends on has changed.
Callee kept_callee(const KeptProcedure& kept, kpl_frame_rec& frame) {
    using Place = KeptProcedure::Place;
    if (kept.place == Place::none || kept.frame_module != frame.module) return {};
    if (kept.place == Place::frame_module) {
        return {.module = frame.module, .procedure = kept.procedure, .variables = &frame.module_variables};
    }
    if (kept.modules_changes != kpl_modules_changed || !kept.screen.holds()) return {};
    std::shared_ptr<kpl_module_rec> module = kept.module.lock();
    if (!module) return {};
    VariableScope* const variables = kept.place == Place::resident_module ? &module->variables : nullptr;
    return Callee::owning(std::move(module), kept.procedure, variables, kept.place == Place::loaded_module);
}

// Keeps what kpl_find_procedure found for a call from `frame`.
void keep(KeptProcedure& kept, const Callee& callee, const kpl_frame_rec& frame) {
    using Place = KeptProcedure::Place;
    kept.place = !callee.owner            ? Place::frame_module
                 : callee.is_module_entry ? Place::loaded_module
                                          : Place::resident_module;
    kept.procedure = callee.procedure;
    kept.module = callee.owner;
    kept.frame_module = frame.module;
    kept.screen = ScreenSeen::now();
    kept.modules_changes = kpl_modules_changed;
}

CallResult fail(int error, std::string_view name, const CallRequest& request) {
    report_call_error(error, name, request.audience);
    return {.error = error};
}

// Finds the procedure, by loading a module of its name if need be, and lets `run` run it.
template <typename Run>
CallResult call_named(std::string_view name, const CallRequest& request, Run run) {
    if (name.empty()) {
        report_call_error(SM_NOARGS, name, request.audience);
        return {.error = SM_NONAME};
    }
    Callee callee = kpl_find_procedure(name);
    if (!callee.module) {
        const LoadResult loaded = kpl_load_module(name);
        if (!loaded.module) return fail(loaded.error, loaded.culprit, request);
        callee = Callee::owning(loaded.module, loaded.module->entry_code(), nullptr, true);
    }
    CallResult result = run(callee);
    if (!result) report_call_error(result.error, name, request.audience);
    return result;
}

}  // namespace

CallContext current_context() {
    const kpl_frame_rec* const frame = running_frame();
    return frame ? frame->context : CallContext();
}

CallResult kpl_call_text(std::string_view call_text, const CallRequest& request) {
    const CalcPlace place = request.context.place;
    std::optional<std::string> expanded;
    int error = request.expanded ? 0 : ref_colon_expand(expanded, call_text, place.field, place.occurrence);
    if (error == COLON_NOTHING_TO_EXPAND) error = 0;
    if (error == COLON_NO_MEMORY) error = SM_MALLOC;
    std::string_view rest = expanded ? std::string_view(*expanded) : call_text;
    const std::string_view name = scan_procedure_name(rest);
    if (error != 0) return fail(error, name, request);

    return call_named(name, request, [&](const Callee& callee) {
        const bool takes_values = callee.procedure && callee.procedure->takes_values();
        const Arguments arguments = takes_values ? kpl_parse_expr_args(rest, place) : kpl_parse_word_args(rest);
        return arguments.error != 0 ? CallResult{arguments.error} : kpl_run_frame(callee, arguments.texts, request);
    });
}

CallResult kpl_call_procedure(std::string_view name, std::span<const std::string> arguments,
                              const CallRequest& request) {
    return call_named(name, request, [&](const Callee& callee) { return kpl_run_frame(callee, arguments, request); });
}

CallResult kpl_call_procedure(std::string_view name, std::span<const std::string> arguments, const CallRequest& request,
                              KeptProcedure& kept) {
    kpl_frame_rec* const frame = running_frame();
    if (!frame) return kpl_call_procedure(name, arguments, request);
    Callee callee = kept_callee(kept, *frame);
    if (!callee.procedure) {
        callee = kpl_find_procedure(name);
        // A module to load, or one without code, is found again at each call.
        if (!callee.procedure) return kpl_call_procedure(name, arguments, request);
        keep(kept, callee, *frame);
    }
    CallResult result = kpl_run_frame(callee, arguments, request);
    if (!result) report_call_error(result.error, name, request.audience);
    return result;
}

int run_entry_code(const std::shared_ptr<kpl_module_rec>& module, std::span<const std::string> arguments,
                   CallContext context) {
    const CallResult result = kpl_run_frame(Callee::owning(module, module->entry_code(), &module->variables, true),
                                            arguments, {.context = context});
    if (!result) report_call_error(result.error, module->name, ErrorAudience::user);
    return integer_result(result);
}

int integer_result(const CallResult& result) {
    if (!result) return -1;
    return result.value.type == CalcType::integer ? result.value.integer : 0;
}

}  // namespace kov
