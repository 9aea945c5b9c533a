// The state of a procedure's run, as the handlers of its statements see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kpl/calc/calc.h"
#include "kpl/run/frame.h"
#include "kpl/run/held_target.h"
#include "kpl/variable.h"

namespace kov {

// A loop, an if or a switch that has begun and not ended.
struct Block {
    enum class State {
        for_loop,
        while_loop,
        branch_taken,
        no_branch_yet,
        last_branch,  // of an else or a default
        no_case_yet,
        case_matched,
    };

    Block(State first_state, int brace_level, std::size_t loop_condition = 0)
        : state(first_state), level(brace_level), condition(loop_condition) {}

    bool is_loop() const { return state == State::for_loop || state == State::while_loop; }

    // A for loop's whole step added to a counter variable that holds a whole number, which is what the real addition
    // gives while the sum fits. False, changing nothing, when the real addition must do it.
    bool step_whole_counter() const {
        const reference_rec* const target = counter->get();
        std::int32_t number = 0;
        if (!whole_step || !target || target->kind != RefKind::variable || target->occurrence != 1 ||
            !target->variable->first_integer(number)) {
            return false;
        }
        const std::int64_t sum = std::int64_t{number} + *whole_step;
        if (sum < -std::numeric_limits<std::int32_t>::max() || sum > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        target->variable->set_first_integer(static_cast<std::int32_t>(sum));
        return true;
    }

    State state;
    int level;              // of braces
    std::size_t condition;  // the statement that a loop returns to
    double step = 1;
    std::optional<std::int32_t> whole_step = 1;  // the step when it has no fraction
    std::optional<HeldTarget> counter;
    std::optional<calc_value_rec> switch_value;
};

// The blocks of the run at this depth of nesting, kept from call to call so that a call allocates nothing.
std::vector<Block>& blocks_at_this_depth();

// The target that "retvar" names for the results of later calls. Most runs name none, so it is made only then.
class ResultTarget {
public:
    // Names none.
    void clear() { target_.reset(); }
    HeldTarget& named() { return target_.emplace(); }
    // Does nothing without a target.
    void store(const calc_value_rec& value) const {
        if (target_) target_->store(value);
    }

private:
    std::optional<HeldTarget> target_;
};

struct Execution {
    CalcPlace place() const { return frame.context.place; }
    const kpl_statement_rec& statement() const { return statements[current]; }

    // These take what they name from the front of `text`.
    CalcError evaluate(calc_value_rec& value, CalcTypes wanted, Flags<CalcOption> options = {}) {
        return calc_eval_value(value, wanted, text, place(), options, cache);
    }
    CalcError take_reference(calc_ref_rec& parsed, reference_rec& target, Flags<CalcOption> options = {});
    CalcError take_target(HeldTarget& target);

    // SM_EXCESS unless all of the text has been taken.
    CalcError expect_end() const;
    CalcError error(int message) const { return {message, text.data()}; }

    // Makes the statement with that index the next to run.
    void go_to(std::size_t index) {
        next = index;
        body_follows = true;
    }
    void end_procedure() {
        blocks.clear();
        go_to(statements.size());
        ended = true;
    }

    kpl_frame_rec& frame;
    calc_value_rec& result;
    const std::span<const kpl_statement_rec> statements;
    std::vector<Block>& blocks = blocks_at_this_depth();  // cleared when the run ends
    int level = 0;
    ResultTarget retvar{};
    bool ended = false;  // a statement has ended the procedure

    // Of the statement that is running.
    std::size_t current = 0;
    std::size_t next = 0;
    bool body_follows = false;   // it has not ended the body of a block
    std::string expanded{};      // its text, when colon expansion changed that
    std::string_view text{};     // what the handler has not taken yet
    CalcCache* cache = nullptr;  // null unless `text` is the statement's own
    bool quick = false;          // it ran in its prepared form, which runs no code of others

    // The decimal character as it was read since the last statement that was not quick; 0 to read it again.
    char decimal_character = 0;
};

using StatementHandler = CalcError (*)(Execution& run);

}  // namespace kov
