// Finding a procedure and running it in a frame of its own.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kpl/calls.h"
#include "kpl/run/called_name.h"
#include "kpl/run/error_report.h"
#include "kpl/run/frame.h"

namespace kov {

// The context of the running frame, which the procedures that it calls inherit.
CallContext current_context();

struct CallRequest {
    CalcType wanted = CalcType::none;
    CallContext context = current_context();
    ErrorAudience audience = ErrorAudience::caller;
    bool expanded = false;                               // the call text has been colon-expanded
    std::span<const ArgumentNumber> argument_numbers{};  // of kpl_call_procedure's arguments; may be empty
};

CallResult kpl_call_text(std::string_view call_text, const CallRequest& request);
CallResult kpl_call_procedure(std::string_view name, std::span<const std::string> arguments,
                              const CallRequest& request);
// The same for a call written in a lasting text of the running frame's module, which keeps in `kept` the procedure
// that the name finds.
CallResult kpl_call_procedure(std::string_view name, std::span<const std::string> arguments, const CallRequest& request,
                              KeptProcedure& kept);

// Runs the statements before the module's first "proc", whose "vars" make the module's variables. Returns their
// result: 0 when there are none, -1 after an error.
int run_entry_code(const std::shared_ptr<kpl_module_rec>& module, std::span<const std::string> arguments,
                   CallContext context = {});

// What a hook or sm_kplcall makes of a call: -1 when it failed, 0 when its result is no integer.
int integer_result(const CallResult& result);

}  // namespace kov
