#include <string>
#include <vector>

#include "kpl/alike_runs.h"
#include "kpl/calc/compiled_expression.h"
#include "kpl/kpl_test.h"
#include "kpl/trace/kpl_events.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

// A returned expression that calls procedures runs its compiled form from its second run on. It must do what
// evaluating it does: the same notes, messages and traced statements, in the same order. Each program calls its
// procedures several times. Lines are separated by " | ".
class CompiledExpressionTest : public AlikeRunsTest {
protected:
    static int record(int event_class, int sub_event, const void* data, int extra) {
        if (event_class != static_cast<int>(TraceClass::kpl)) return 0;
        if (sub_event == static_cast<int>(KplTrace::statement)) {
            traced.push_back(traced_statement(data, extra));
        } else if (sub_event == static_cast<int>(KplTrace::procedure_start)) {
            traced.push_back(std::string("start ") + static_cast<const char*>(data));
        }
        return 0;
    }

    RunOutcome outcome_of(const std::string& source, bool compiled, bool with_trace) {
        return outcome_with(calc_compiles_expressions, compiled, with_trace ? record : nullptr, source);
    }

    void expect_alike(std::initializer_list<const char*> programs) {
        for (const char* text : programs) {
            const std::string source = replace_all(text, " | ", "\n");
            for (const bool with_trace : {false, true}) {
                const RunOutcome evaluated = outcome_of(source, false, with_trace);
                const RunOutcome compiled = outcome_of(source, true, with_trace);
                expect_same_outcome(compiled, evaluated, text);
            }
        }
    }
};

TEST_F(CompiledExpressionTest, NumbersAndCalls) {
    expect_alike({
        "vars i | for i = 0 while i < 9 | call note(fib(i)) | proc fib(n) | if n < 2 | return n | "
        "return fib(n - 1) + fib(n - 2)",
        "vars i | for i = 1 while i < 5 | call note(a(i) ## b(i) ## c(i) ## d(i)) | proc f(n) | return n * 3 | "
        "proc a(n) | return f(n) * 2 - f(n - 1) | proc b(n) | return f(n) > 6 | "
        "proc c(n) | return (f(n) = 6) || (n < 2) && (f(n) != 3) | double proc d(n) | return f(n) * 0.5 + 1",
        "vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(f(f(n))) + f(2 + n * 3) | "
        "proc f(x) | return x * 2 - 1",
        // Calls past 2^31 and reals in between.
        "vars i | for i = 1 while i < 4 | call note(g(i) ## ' ' ## h(i)) | double proc g(n) | return f(n) * f(n) * 2.5 "
        "| "
        "proc h(n) | return f(n) * f(n) - 1 | proc f(x) | return 40000 * x",
    });
}

// What a call may be given: numbers, texts of variables, several arguments or none.
TEST_F(CompiledExpressionTest, ArgumentsPassAsTheyWould) {
    expect_alike({
        "vars i, t = '007' | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | "
        "return h(n, n + 1, 3) + h(t, n > 1, 2.0) + z() + f(2.5) + f(n) | proc h(a, b, c) | call note(a ## b ## c) | "
        "return a + b + c | proc z | return 5 | proc f(x) | call note(x) | return x * 2",
        "vars i, s = '-0' | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(s) + f(n * 0.5) | "
        "proc f(x) | call note(x) | return 1",
        "vars i | for i = 1 while i < 4 | { | call note(g(i)) | call sm_option(DECIMAL_PLACES, 2) | } | "
        "proc g(n) | return f(n * 0.5) + f(n / 1) | proc f(x) | call note(x) | return 1",
        "vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(k(n)) | proc k(n) | return n > 1 | "
        "proc f(a(1)) | call note(a) | return a",
    });
}

// Results that are no plain integer: more than nine digits, reals and texts.
TEST_F(CompiledExpressionTest, ResultsThatAreNoPlainIntegers) {
    expect_alike({
        "vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return big(n) - big(0) + big(n) | "
        "proc big(n) | return 999999998 + n",
        "vars i | for i = 1 while i < 4 | call note(g(i) ## ' ' ## w(i)) | double proc r(n) | return n / 4 | "
        "proc g(n) | return r(n) + r(n) * 3 | double proc w(n) | return r(n) * 4 + r(n)",
        "vars i | for i = 1 while i < 4 | call note(g(i) ## s(i)) | string proc s(n) | return n ## '' | "
        "string proc g(n) | return s(n) + 1",
        "vars i | for i = 1 while i < 4 | call note(g(i)) | string proc s(n) | return 'x' ## n | "
        "proc g(n) | if n > 1 | return s(n) + 1 | return n",
    });
}

// A name before a parenthesis is a substring once it stands for a variable, and a native function is called as
// such; a variable operand is read when its operator runs, after the calls before it.
TEST_F(CompiledExpressionTest, NamesAreLookedUpAsTheCallsRun) {
    expect_alike({
        "vars i | for i = 1 while i < 5 | call note(g(i)) | proc g(n) | if n = 3 | global f = '98765' | "
        "return f(2) + n | proc f(n) | return n * 10",
        "vars i, f = '123456' | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(n) + 1 | "
        "proc f(n) | return 0",
        "vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return note(n) + 1",
        "global k = 1 | vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return k + f(n) * k | "
        "proc f(n) | k = k * 10 | return n",
        "global k = 1 | vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(n) + k | "
        "proc f(n) | if n > 1 | k = 'x' | return n",
    });
}

TEST_F(CompiledExpressionTest, ErrorsAreReportedWhereTheyWould) {
    expect_alike({
        "vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | if n > 1 | return nosuch(n) + 1 | "
        "return f(n) | proc f(n) | return n",
        "vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(n) + f(n - 1) | "
        "proc f(n) | return 6 / n",
        "vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(n) * 1.5 | proc f(n) | return n",
        "call note(r(1)) | proc r(n) | return r(n + 1) + 1",
    });
}

}  // namespace
}  // namespace kov::test
