// A procedure's statements as steps with their jump targets, so that running them needs no search for where a body
// ends and no record for an if. The steps visit the statements in the order in which running them one by one, block
// by block, would, and each visit does what that run does for the statement; only the way from one to the next is
// known beforehand. Procedures of any other shape (a stray else, a break beyond its loops, a switch as a body, ...)
// have no steps and run statement by statement, which reports what is wrong as it always has.
#pragma once

#include <cstdint>
#include <vector>

#include "kpl/language/statement.h"

namespace kov {

struct CompiledStep {
    enum class Code : std::uint8_t {
        // These visit the statement: it becomes the current one, and the trace sees it.
        test,        // an if, else if or while: `next` when it holds, else `jump`
        assignment,  // a plain "name = expression", which may run in its prepared form
        give_back,   // a return, which ends the procedure
        run,         // runs the statement's handler, then goes on to `next`
        branch,      // runs a case or a default, whose handler tells whether its body follows: `next`, else `jump`
        pass,        // a brace, an else, or an else if after a branch that was taken: goes on to `next`
        leave_loop,  // a break or a next: keeps `kept_blocks` blocks and goes on to `jump`
        // These visit no statement.
        repeat_for,    // steps the innermost loop's counter, then goes on to `next`, its condition
        close_switch,  // drops the innermost block, a switch's, and goes on to `next`
        end,           // the procedure has run to its end
    };
    static constexpr Code first_unvisited = Code::repeat_for;

    Code code = Code::end;
    bool closes_block = false;  // a for loop's condition: the loop's block goes when it fails
    std::uint32_t statement = 0;
    std::uint32_t next = 0;
    std::uint32_t jump = 0;
    std::uint32_t kept_blocks = 0;
};

// The steps of statement i come at i, and the end right after the last statement; more steps follow that.
struct CompiledProcedure {
    std::vector<CompiledStep> steps{};  // empty: the statements run one by one
};

// Off, every procedure runs statement by statement, as tests do to compare the two ways.
inline bool kpl_runs_compiled_steps = true;

// Made on the procedure's first run, in time linear in its length, and kept with it: the statements never change
// once loaded, and what the steps find out about them anew (prepared forms, variables) they ask the statement for at
// each visit.
const CompiledProcedure& compile_procedure(const kpl_proc_rec& procedure);
inline const CompiledProcedure& compiled_form(const kpl_proc_rec& procedure) {
    return procedure.compiled ? *procedure.compiled : compile_procedure(procedure);
}

}  // namespace kov
