#include <string>
#include <string_view>
#include <vector>

#include "kpl/alike_runs.h"
#include "kpl/kpl_test.h"
#include "kpl/language/compiler.h"
#include "kpl/run/compiled_procedure.h"
#include "kpl/trace/kpl_events.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

// A procedure's compiled steps must do what running its statements one by one does: the same notes, messages and
// statements seen by the trace, in the same order. Lines are separated by " | ".
class CompiledStepsTest : public AlikeRunsTest {
protected:
    static int record(int event_class, int sub_event, const void* data, int extra) {
        if (event_class == static_cast<int>(TraceClass::kpl) && sub_event == static_cast<int>(KplTrace::statement)) {
            const std::string_view text = static_cast<const kpl_statement_rec*>(data)->text;
            traced.push_back(traced_statement(data, extra));
            if (text == suspending_statement && ++suspending_sightings == 3) sm_set_inkpl(0);
        }
        return 0;
    }

    RunOutcome outcome_of(const std::string& source, bool by_steps, bool with_trace) {
        suspending_sightings = 0;
        return outcome_with(kpl_runs_compiled_steps, by_steps, with_trace ? record : nullptr, source);
    }

    // Whether the entry code has steps, or runs statement by statement in any case.
    static bool has_steps(const std::string& source) {
        std::vector<std::string_view> lines;
        for (std::string_view rest = source; !rest.empty();) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            lines.push_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        const CompileResult compiled = kpl_compile(lines);
        return compiled.error == 0 && !compiled_form(compiled.procedures.front()).steps.empty();
    }

    void expect_alike(std::initializer_list<std::pair<const char*, bool>> cases) {
        for (const auto& [text, stepped] : cases) {
            const std::string source = replace_all(text, " | ", "\n");
            for (const bool with_trace : {false, true}) {
                const RunOutcome one_by_one = outcome_of(source, false, with_trace);
                const RunOutcome by_steps = outcome_of(source, true, with_trace);
                expect_same_outcome(by_steps, one_by_one, text);
            }
            EXPECT_EQ(has_steps(source), stepped) << text;
        }
    }

    // The trace of this statement's third run leaves the frame suspended, once it has its prepared form.
    static inline std::string_view suspending_statement;
    static inline int suspending_sightings = 0;
};

TEST_F(CompiledStepsTest, BranchesAndLoops) {
    expect_alike({
        {"vars i | for i = 1 while i <= 4 | if i = 1 | call note a | else if i = 2 | call note b | else if i = 3 | "
         "call note c | else | call note d",
         true},
        {"vars i | for i = 0 while i < 4 | if i & 2 | if i & 1 | call note 3 | else | call note 2 | else | call note -",
         true},
        {"vars i, j | for i = 1 while i < 4 | for j = 1 while j < 6 step 2 | { | if j > i | break | if i = 3 | "
         "break 2 | call note(i ## j) | } | call note end",
         true},
        {"vars i = 0 | while i < 7 | { | i = i + 1 | if i & 1 | next | if i = 4 | { | call note four | next | } | "
         "call note(i) | }",
         true},
        {"vars i, j | for i = 1 while i < 3 | { | j = 0 | while 1 | { | j = j + 1 | if j > 2 | break | "
         "for i = i while 0 | call note never | next | } | call note(i ## j) | }",
         true},
        {"vars i | if 0 | for i = 1 while 1 | if 1 | flush | else | flush | else | call note skipped", true},
        {"vars i | for i = 1 while i < 5 | { | switch i | case 1, 2 | call note a | case 2, '3' | { | call note b | } "
         "| default | call note c | } | switch 9 | call note(i)",
         true},
        {"vars i, k | for i = 1 while i < 6 | { | switch i | case 2 | { | k = 0 | while 1 | { | k = k + 1 | "
         "if k > 1 | break 2 | } | } | case 4 | next | } | call note(i ## k)",
         true},
        {"vars a = 0 | while a < 5 | { | a = a + 1 | if a = 3 | return 7 | call note(a) | } | call note end", true},
        {"vars a = 0 | while a < 5 | if a < 3 | a = a + 1 | else | return a", true},
        {"vars i | for i = 1 while i < 3 | {} | call note(i) | { | } | include", true},
        {"vars i, s = 0 | for i = 10 while i > 0 step -3.5 | s = s + i | call note(s)", true},
    });
}

TEST_F(CompiledStepsTest, ColonsExpandWhereTheyWould) {
    expect_alike({
        {"vars op = '<', i | for i = 1 while i :op 3 | call note(i)", true},
        {"vars t = 1 | if :t | call note yes | else if :nothing | call note no", true},
        {"vars t = 0 | if :t | call note yes | else if :nothing | call note no", true},
        {"vars i, v = 2 | for i = 1 while i < 4 | { | switch i | case :v | call note two | case :nothing | "
         "call note x | } ",
         true},
        {"vars i, x | for i = 1 while i < 3 | { | x = 3 :i 4 | call note(x) | }", true},
    });
}

TEST_F(CompiledStepsTest, ErrorsEndTheProcedureAtTheSameStatement) {
    expect_alike({
        {"vars i | for i = 1 while i < 4 | { | call note(i) | if i = 2 | vars x = nosuch( | }", true},
        {"vars i | for i = 1 while i < 4 | if i = 2 | call nosuchprocedure | else | call note(i)", true},
        {"vars i | for i = 1 while i < 4 | if i / (i - 2) > 0 | call note(i)", true},
        {"vars i | for i = 1 while i < 3 step 'x' | call note(i)", true},
        {"vars k(1), i | for i = 7 while i < 11 | { | k = i | call note(k) | k = k + 1 | call note(k) | }", true},
        {"vars i | for i = 1 while i < 3 | call note(i) | call sm_n_putfield('nofield', 1)", true},
        // Shapes that the steps leave to the statements.
        {"while 1 | break 2", false},
        {"call note a | next", false},
        {"else | call note a", false},
        {"if 1 | call note a | else | call note b | else | call note c", false},
        {"vars i = 1 | if i | switch i | case 1 | call note one", false},
        {"switch 1 | default | call note a | case 1 | call note b", false},
    });
}

// Loops run far more often than anything else, and may run into numbers that their prepared forms do not cover.
TEST_F(CompiledStepsTest, RepeatedStatementsSeeWhatChanged) {
    expect_alike({
        {"vars i, a = 1 | for i = 1 while i < 5 | { | if i = 3 | a = 'x' | if a > 0 | call note(a) | a = a + 1 | }",
         true},
        {"vars i, x | for i = 1 while i < 4 | { | x = i / 2 + 1 | call note(x) | call sm_option(DECIMAL_PLACES, 2) | }",
         true},
        {"vars i | global g | for i = 1 while i < 4 | { | g = i * 10 | if i = 2 | call sm_n_putfield('g', '07') | "
         "call note(g) | }",
         true},
        {"vars i = 1 | while i < 4 | { | call note(i) | if i = 2 | vars i = 3 | i = i + 1 | }", true},
        {"vars i | for i = 2147483645 while i < 2147483649 | call note(i)", true},
    });
}

// Shapes meant to break the steps: loops at several depths left from deep inside, conditions with effects, loops
// whose counter or step the body changes, and errors raised by a loop's own step.
TEST_F(CompiledStepsTest, AdversarialShapes) {
    expect_alike({
        {"vars i, j, k | for i = 1 while i < 4 | { | j = 0 | while j < 3 | { | j = j + 1 | "
         "for k = 1 while k < 4 | { | if k = 2 & j = 2 | next | if k = 3 & i = 2 | break 2 | "
         "if i = 3 & j = 3 | break 3 | call note(i ## j ## k) | } | } | } | call note(i ## j ## k)",
         true},
        {"vars i, j | for i = 1 while i < 4 | { | switch i | case 2 | { | for j = 1 while j < 9 | { | if j = 2 | next "
         "| if j = 4 | break 2 | call note(i ## j) | } | } | default | call note(i) | }",
         true},
        {"call note(f(1) ## f(2) ## f(3) ## f(4)) | proc f(n) | vars i | for i = 1 while 1 | { | switch i | "
         "case n | return i * 10 | } | return -1",
         true},
        {"call note(f(2)) | proc f(n) | vars i | while 1 | for i = 1 while i < 9 | if i = n | return i | else | "
         "call note(i)",
         true},
        {"vars i | for i = 1 while i < 5 | if t(i, 1) | call note one | else if t(i, 2) | call note two | "
         "else if t(i, 3) | call note three | else | call note none | proc t(i, n) | call note(i ## ':' ## n) | "
         "return i = n",
         true},
        {"vars i, s = 1 | for i = 1 while i < 30 step s | { | s = s + 10 | call note(i) | }", true},
        {"vars i | for i = 1 while i < 40 | { | call note(i) | i = i * 3 | }", true},
        {"vars i | for i = 1 while i < 6 | { | call note(i) | if i = 2 | i = 3.5 | if i = 4.5 | i = '05' | }", true},
        {"vars i | for i = 1 while i < 9 | { | call note(i) | vars i(1) | i = 8 | }", true},
        {"vars i | for i = 1 while i < 99 | { | call note(i) | if i = 3 | vars i(2) | i = i * 9 | }", true},
        {"vars a[3] | for a[3] = 1 while a[3] < 4 | { | call note(a[3]) | if a[3] = 2 | vars a[1] | }", true},
        {"vars a[3] | for a[3] = 1 while a[3] < 4 | if a[3] = 2 | vars a[1] | else | call note(a[3])", true},
        {"vars a[3] | for a[3] = 1 while a[3] < 4 | { | if a[3] = 2 | vars a[1] | else if 1 | call note(a[3]) | }",
         true},
        {"vars i, x = 0 | for i = 1 while x / (3 - i) < 9 | x = x + 1", true},
        {"vars i | for i = 1 while i < 4 | if i = 2 | call note two | else if 1 / (i - 3) | call note(i)", true},
        {"vars i, n = 0 | while i < 4 & n < 9 | { | n = n + 1 | i = i + 1 | call note(i) | if i = 3 | "
         "vars i(1) = 'abc' | }",
         true},
        {"call note(r(4)) | proc r(n) | vars i, s = 0 | if n = 0 | return 1 | for i = 1 while i <= n | "
         "s = s + r(n - 1) | return s",
         true},
        {"call r(3) | proc r(n) | vars i | for i = 1 while i < 3 | { | if n > 0 | call r(n - 1) | "
         "call note(n ## i) | if n = 2 | next | }",
         true},
    });
}

// Native code may leave its caller suspended, whose variables are then no longer its to see.
TEST_F(CompiledStepsTest, SuspendedFrameTakesTheGeneralWay) {
    install_functions(HookKind::field, {hook_row(
                                           "leave_kpl", +[](int, const char*, int, int) {
                                               sm_set_inkpl(0);
                                               return 0;
                                           })});
    expect_alike({
        {"vars i, n = 0 | for i = 1 while i < 4 | { | n = n + 1 | if i = 2 | atch leave_kpl | }", true},
        {"vars n = 0 | while n < 4 | { | call note(n) | n = n + 1 | if n = 2 | atch leave_kpl | }", true},
    });
    // The trace hook is native code too, and the statement that it sees is the first to take the general way.
    const ScopedValue suspending(suspending_statement, std::string_view("n = n + 1"));
    expect_alike({
        {"vars i, n = 0 | for i = 1 while i < 4 | { | call note(i) | n = n + 1 | }", true},
        {"vars n = 0 | while n < 4 | n = n + 1", true},
    });
}

}  // namespace
}  // namespace kov::test
