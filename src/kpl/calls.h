// Calling KPL procedures from inside the run-time. Any of them may close the current screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kpl/calc/calc.h"
#include "kpl/calc/value.h"
#include "runtime/flags.h"

namespace kov {

enum class CallOption : std::uint8_t {
    quiet = 0x1,     // a call that cannot be made shows nothing
    expanded = 0x2,  // the call text is already colon-expanded
};

// True when the procedure ran; one that then hit an error has reported it, and its value is the integer -1.
struct CallResult {
    explicit operator bool() const { return error == 0; }

    int error = 0;  // why the call could not be made, as a message number: SM_NOFILE when nothing has the name
    calc_value_rec value{};
};

// Calls the procedure named at the start of the text. `wanted` is CalcType::integer, real or string, or none for any.
CallResult kpl_call_text_value(std::string_view call_text, CalcType wanted = CalcType::none,
                               Flags<CallOption> options = {});

// Calls the installed control function of that name with the whole text or, when there is none, the KPL procedure.
CallResult kpl_call_named_function(std::string_view call_text, Flags<CallOption> options = {});

// An argument's value when its text is the digits of that integer, so that the callee may take it without reading.
// The caller may leave such a text empty; it is written only for those who read it.
struct ArgumentNumber {
    bool known = false;
    std::int32_t value = 0;
};

inline bool argument_text_unwritten(std::span<const std::string> texts, std::span<const ArgumentNumber> numbers,
                                    std::size_t index) {
    return index < numbers.size() && numbers[index].known && texts[index].empty();
}

// `numbers`, when given, stand beside the texts one for one.
CallResult kpl_call_proc_with_values(std::string_view name, std::span<const std::string> arguments,
                                     Flags<CallOption> options = {}, std::span<const ArgumentNumber> numbers = {});

// True while a KPL call runs and is not suspended.
bool kpl_is_running();

// The field and occurrence that the innermost KPL call runs for; zeros without one.
CalcPlace kpl_current_place();

}  // namespace kov
