#include "kpl/run/compiled_procedure.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

#include "runtime/text.h"

namespace kov {
namespace {

using Kind = StatementKind;
using Code = CompiledStep::Code;
using Index = std::uint32_t;

// Deeper constructs run statement by statement, so that making the steps cannot run out of stack.
constexpr int max_nesting = 200;

// A loop that the statements being made are in.
struct Loop {
    Index repeat;  // the step that begins its next turn
    Index done;    // the step after it
    Index blocks_outside;
    bool has_block;  // a for loop's block holds its counter
};

class StepMaker {
public:
    explicit StepMaker(std::span<const kpl_statement_rec> statements)
        : statements_(statements), count_(static_cast<Index>(statements.size())), node_end_(statements.size()) {}

    std::vector<CompiledStep> make() {
        if (statements_.size() >= std::numeric_limits<Index>::max() / 2) return {};
        for (Index at = 0; at < count_; at = node_end_[at] + 1) {
            if (!measure(at, 0)) return {};
        }
        steps_.resize(count_ + 1);
        for (Index at = 0; at < count_; at = node_end_[at] + 1) {
            if (!make_node(at, node_end_[at] + 1, 0)) return {};
        }
        return std::move(steps_);
    }

private:
    bool is(Index index, Kind kind) const { return index < count_ && statements_[index].kind == kind; }

    // A statement whose text only colon expansion would read, or whose meaning it would change.
    static bool has_expanded_structure(const kpl_statement_rec& statement) {
        switch (statement.kind) {
            case Kind::else_branch:
            case Kind::open_brace:
            case Kind::close_brace:
            case Kind::break_loop:
            case Kind::next:
            case Kind::default_case: return statement.has_colon;
            default: return false;
        }
    }

    // Notes where the construct that begins at `at` ends, its last statement. False when it is of no shape that the
    // steps cover.
    bool measure(Index at, int depth) {
        if (at >= count_ || depth > max_nesting || has_expanded_structure(statements_[at])) return false;
        Index end = at;
        switch (statements_[at].kind) {
            case Kind::if_branch:
                if (!measure_body(at + 1, depth, end)) return false;
                while (is(end + 1, Kind::else_if)) {
                    if (!measure_body(end + 2, depth, end)) return false;
                }
                if (is(end + 1, Kind::else_branch) && !measure_body(end + 2, depth, end)) return false;
                break;
            case Kind::while_loop:
                if (!measure_body(at + 1, depth, end)) return false;
                break;
            case Kind::for_init:
                if (!is(at + 1, Kind::for_step) || !is(at + 2, Kind::while_loop)) return false;
                if (!measure_body(at + 3, depth, end)) return false;
                break;
            case Kind::open_brace:
                for (end = at + 1; end < count_ && statements_[end].kind != Kind::close_brace;
                     end = node_end_[end] + 1) {
                    if (!measure(end, depth + 1)) return false;
                }
                if (end >= count_ || has_expanded_structure(statements_[end])) return false;
                break;
            case Kind::switch_value:
                while (is(end + 1, Kind::case_values)) {
                    if (!measure_body(end + 2, depth, end)) return false;
                }
                if (is(end + 1, Kind::default_case) && !measure_body(end + 2, depth, end)) return false;
                break;
            case Kind::else_branch:
            case Kind::else_if:
            case Kind::close_brace:
            case Kind::case_values:
            case Kind::default_case:
            case Kind::for_step: return false;
            default: break;
        }
        node_end_[at] = end;
        return true;
    }

    // A switch's cases follow it, so as a body it would lose them whenever the body is passed over.
    bool measure_body(Index at, int depth, Index& end) {
        if (is(at, Kind::switch_value) || !measure(at, depth + 1)) return false;
        end = node_end_[at];
        return true;
    }

    Index add(CompiledStep step) {
        steps_.push_back(step);
        return static_cast<Index>(steps_.size() - 1);
    }

    void set(Index at, Code code, Index next, Index jump = 0) {
        steps_[at] = {.code = code, .statement = at, .next = next, .jump = jump};
    }

    // Makes the steps of the construct that begins at `at`, which goes on to `done` when it has run.
    bool make_node(Index at, Index done, Index blocks) {
        const kpl_statement_rec& statement = statements_[at];
        switch (statement.kind) {
            case Kind::if_branch: return make_branches(at, done, blocks);
            case Kind::while_loop: return make_loop(at, done, blocks, false);
            case Kind::for_init:
                set(at, Code::run, at + 1);
                set(at + 1, Code::run, at + 2);
                return make_loop(at + 2, done, blocks, true);
            case Kind::open_brace: {
                set(at, Code::pass, at + 1);
                Index inner = at + 1;
                for (; statements_[inner].kind != Kind::close_brace; inner = node_end_[inner] + 1) {
                    if (!make_node(inner, node_end_[inner] + 1, blocks)) return false;
                }
                set(inner, Code::pass, done);
                return true;
            }
            case Kind::switch_value: return make_switch(at, done, blocks);
            case Kind::break_loop: {
                const std::int32_t count = std::max(leading_integer(statement.text), 1);
                if (static_cast<std::size_t>(count) > loops_.size()) return false;
                const Loop& loop = loops_[loops_.size() - static_cast<std::size_t>(count)];
                steps_[at] = {
                    .code = Code::leave_loop, .statement = at, .jump = loop.done, .kept_blocks = loop.blocks_outside};
                return true;
            }
            case Kind::next: {
                if (loops_.empty()) return false;
                const Loop& loop = loops_.back();
                steps_[at] = {.code = Code::leave_loop,
                              .statement = at,
                              .jump = loop.repeat,
                              .kept_blocks = loop.blocks_outside + (loop.has_block ? 1 : 0)};
                return true;
            }
            case Kind::math: set(at, statement.has_colon ? Code::run : Code::assignment, done); return true;
            case Kind::return_value: set(at, statement.has_colon ? Code::run : Code::give_back, done); return true;
            default: set(at, Code::run, done); return true;
        }
    }

    // An if with its else ifs and else. Once a branch has been taken, the later ones are still visited, as passed.
    bool make_branches(Index at, Index done, Index blocks) {
        std::vector<Index> heads{at};
        for (Index end = node_end_[at + 1];
             !is(heads.back(), Kind::else_branch) && (is(end + 1, Kind::else_if) || is(end + 1, Kind::else_branch));
             end = node_end_[end + 2]) {
            heads.push_back(end + 1);
        }
        std::vector<Index> passed(heads.size(), done);
        for (std::size_t i = heads.size(); i-- > 1;) {
            passed[i] =
                add({.code = Code::pass, .statement = heads[i], .next = i + 1 < heads.size() ? passed[i + 1] : done});
        }
        for (std::size_t i = 0; i < heads.size(); ++i) {
            const Index head = heads[i];
            const bool last = i + 1 == heads.size();
            if (statements_[head].kind == Kind::else_branch) {
                set(head, Code::pass, head + 1);
            } else {
                set(head, Code::test, head + 1, last ? done : heads[i + 1]);
            }
            if (!make_node(head + 1, last ? done : passed[i + 1], blocks)) return false;
        }
        return true;
    }

    // `condition` is the while statement, after a for loop's start and step.
    bool make_loop(Index condition, Index done, Index blocks, bool has_block) {
        const Index repeat = has_block ? add({.code = Code::repeat_for, .next = condition}) : condition;
        steps_[condition] = {
            .code = Code::test, .closes_block = has_block, .statement = condition, .next = condition + 1, .jump = done};
        loops_.push_back({repeat, done, blocks, has_block});
        const bool made = make_node(condition + 1, repeat, blocks + (has_block ? 1 : 0));
        loops_.pop_back();
        return made;
    }

    // The switch's block holds its value while its cases and default run; each of them looks at it.
    bool make_switch(Index at, Index done, Index blocks) {
        const Index closed = add({.code = Code::close_switch, .next = done});
        std::vector<Index> heads;
        for (Index end = at; (heads.empty() || !is(heads.back(), Kind::default_case)) &&
                             (is(end + 1, Kind::case_values) || is(end + 1, Kind::default_case));
             end = node_end_[end + 2]) {
            heads.push_back(end + 1);
        }
        set(at, Code::run, heads.empty() ? closed : heads.front());
        for (std::size_t i = 0; i < heads.size(); ++i) {
            const Index after = i + 1 < heads.size() ? heads[i + 1] : closed;
            set(heads[i], Code::branch, heads[i] + 1, after);
            if (!make_node(heads[i] + 1, after, blocks + 1)) return false;
        }
        return true;
    }

    std::span<const kpl_statement_rec> statements_;
    Index count_;
    std::vector<Index> node_end_;  // at the first statement of each construct
    std::vector<CompiledStep> steps_;
    std::vector<Loop> loops_;
};

}  // namespace

const CompiledProcedure& compile_procedure(const kpl_proc_rec& procedure) {
    procedure.compiled =
        std::make_shared<const CompiledProcedure>(CompiledProcedure{StepMaker(procedure.statements).make()});
    return *procedure.compiled;
}

}  // namespace kov
