// The call texts that the COM functions read themselves: "sm_com_call(id, method, arguments...)" and
// "sm_com_obj_create(class name)", each also without its own name and brackets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kpl/calc/calc.h"
#include "objects/ids.h"

namespace kov {

// Why a text cannot be read: a message number, and where in the text the fault lies.
struct ComTextError {
    int message = 0;
    std::string_view position;
};

struct ComMethodCall {
    ObjectId object = 0;
    std::string method;
    std::string arguments;  // the method's own argument list, as written
};

// Evaluates one argument as KPL would, with KPL's variables in sight, and moves the cursor past it.
CalcError com_eval_arg(calc_value_rec& value, CalcTypes wanted, std::string_view& cursor);

std::optional<ComMethodCall> com_parse_method_call(std::string_view text, ComTextError& error);

// The class name; with the message number the fault otherwise: SM_COM_MISSING_VALUE when no name
// can be read, SM_COM_NO_COMMA for an unclosed list, SM_EXCESS for anything after it.
std::optional<std::string> com_parse_create_text(std::string_view text, ComTextError& error);

}  // namespace kov
