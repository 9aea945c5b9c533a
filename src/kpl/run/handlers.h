// What each kind of statement does. A handler's error ends the procedure.
#pragma once

#include "kpl/run/execution.h"

namespace kov::statement {

// control_flow.cpp
CalcError for_init(Execution& run);
CalcError for_step(Execution& run);
CalcError while_loop(Execution& run);
CalcError break_loop(Execution& run);
CalcError next(Execution& run);
CalcError if_branch(Execution& run);
CalcError else_branch(Execution& run);
CalcError else_if(Execution& run);
CalcError switch_value(Execution& run);
CalcError case_values(Execution& run);
CalcError default_case(Execution& run);
CalcError open_brace(Execution& run);
CalcError close_brace(Execution& run);
CalcError return_value(Execution& run);
// After the last statement of a body: repeats a loop, or closes the blocks that nothing continues.
CalcError kpl_block_end(Execution& run);
// The condition of the statement that is running, whose text `run` holds.
CalcError kpl_eval_condition(Execution& run, bool& holds);
// Adds a for loop's step to its counter.
CalcError step_counter(Execution& run, const Block& loop);

// declarations.cpp
CalcError vars(Execution& run);
CalcError global(Execution& run);
CalcError parms(Execution& run);
CalcError value_parameters(Execution& run);

// call_statements.cpp
CalcError call(Execution& run);
CalcError kpl(Execution& run);
CalcError atch(Execution& run);
CalcError retvar(Execution& run);
CalcError load(Execution& run);
CalcError make_public(Execution& run);
CalcError unload(Execution& run);

// data_statements.cpp
CalcError math(Execution& run);
CalcError cat(Execution& run);
CalcError length(Execution& run);
CalcError send(Execution& run);
CalcError receive(Execution& run);

// service_statements.cpp
CalcError message(Execution& run);
CalcError query(Execution& run);
CalcError flush(Execution& run);
CalcError shell(Execution& run);
CalcError database(Execution& run);
CalcError report(Execution& run);
CalcError com_arguments(Execution& run);
CalcError transaction_monitor(Execution& run);

}  // namespace kov::statement
