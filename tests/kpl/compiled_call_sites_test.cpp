#include <string>
#include <vector>

#include <kov/fields.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "fields/constants.h"
#include "kpl/alike_runs.h"
#include "kpl/calc/compiled_expression.h"
#include "kpl/functions/registry.h"
#include "kpl/kpl_test.h"
#include "kpl/trace/kpl_events.h"
#include "kpl/variable.h"
#include "objects/options.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "support/screens.h"

namespace kov::test {
namespace {

// A returned expression that calls procedures takes its compiled form from its second run on, and each of its calls
// keeps what its name stood for. Whatever changes between two runs (the name coming to mean a variable, field,
// global, constant, installed function or another module's procedure; texts that read as numbers or do not; numbers
// at the integers' limits; errors inside an argument or the callee), both must do what evaluating the expression
// afresh does: the same notes, messages and traced events, in the same order. Lines are separated by " | ".
class CompiledCallSiteTest : public AlikeRunsTest {
protected:
    struct Case {
        const char* source;
        void (*before)() = nullptr;  // the state that the program starts in
        void (*change)() = nullptr;  // what poke does
    };

    CompiledCallSiteTest() {
        install_kpl_functions({kpl_function("poke(i)", poke)});
        base_ = &open_screen("");
        const auto functions = installed_functions(HookKind::prototyped);
        installed_.assign(functions.begin(), functions.end());
    }

    static int poke(int) {
        if (change) change();
        return 0;
    }

    static int record(int event_class, int sub_event, const void* data, int extra) {
        if (event_class == static_cast<int>(TraceClass::function) &&
            sub_event == static_cast<int>(FunctionTrace::arguments)) {
            std::string list = "arguments";
            for (const auto* argument = static_cast<const TracedArgument*>(data);; ++argument) {
                list += " <" + std::string(argument->text ? argument->text : "") + ">";
                if (argument->type & TracedArgument::is_last) break;
            }
            traced.push_back(list);
        }
        if (event_class != static_cast<int>(TraceClass::kpl)) return 0;
        const auto text = [&] { return std::string(static_cast<const char*>(data)); };
        switch (static_cast<KplTrace>(sub_event)) {
            case KplTrace::statement: traced.push_back(traced_statement(data, extra)); break;
            case KplTrace::procedure_start: traced.push_back("start " + text()); break;
            case KplTrace::procedure_end: traced.push_back("end " + text()); break;
            case KplTrace::module_info: traced.push_back("module " + text() + " " + std::to_string(extra)); break;
            default: break;
        }
        return 0;
    }

    // Leaves the session as the fixture made it.
    void reset() {
        while (stack_top != base_) sm_close_window();
        sm_kplunload("lib");
        ref_forget_constants(constants);
        replace_functions(HookKind::prototyped, installed_);
        kpl_forget_global_variables();
        change = nullptr;
    }

    RunOutcome outcome_of(const Case& test, bool compiled, bool with_trace) {
        const ScopedValue compiling(calc_compiles_expressions, compiled);
        const ScopedValue places(options[DECIMAL_PLACES], options[DECIMAL_PLACES]);
        if (test.before) test.before();
        change = test.change;
        traced.clear();
        std::string notes_made;
        {
            const ScopedValue hook(trace_hook, with_trace ? record : nullptr);
            notes_made = run(replace_all(test.source, " | ", "\n"));
        }
        reset();
        return {std::move(notes_made), messages, traced};
    }

    // Runs each case with and without the compiled form, each with and without a trace; the first gives `notes`.
    void expect_alike(std::initializer_list<std::pair<Case, const char*>> cases) {
        for (const auto& [test, expected] : cases) {
            for (const bool with_trace : {false, true}) {
                const RunOutcome evaluated = outcome_of(test, false, with_trace);
                const RunOutcome compiled = outcome_of(test, true, with_trace);
                EXPECT_EQ(evaluated.notes, expected) << test.source;
                expect_same_outcome(compiled, evaluated, test.source);
            }
        }
    }

    static inline void (*change)() = nullptr;
    static constexpr SymbolicConstant constants[] = {{"f", 12345}};

private:
    const screen_rec* base_ = nullptr;
    std::vector<installed_function_rec> installed_;
};

// A window with a field of that name, which holds "123456".
void window_with_field(const char* name) {
    open_window(format_text(R"(field = [{name = "%s", line = 0, column = 0, length = 8}])", name));
    sm_n_putfield(name, "123456");
}

// g(i) returns f(2, 3) + i, a call while f is a procedure and a substring while it is a target. poke runs after
// the second call.
constexpr const char* looping =
    "vars i | for i = 1 while i < 5 | { | call note(g(i)) | if i = 2 | call poke(0) | } | "
    "proc g(n) | return f(2, 3) + n";
constexpr const char* looping_with_f =
    "vars i | for i = 1 while i < 5 | { | call note(g(i)) | if i = 2 | call poke(0) | } | "
    "proc g(n) | return f(2, 3) + n | proc f(a, b) | return a * 10 + b";

TEST_F(CompiledCallSiteTest, NameComesToMeanSomethingElse) {
    expect_alike({
        // Frames of one procedure with and without a local of the name, in either order.
        {{"vars i | for i = 1 while i < 5 | call note(g(i)) | proc g(n) | if n & 1 | vars f = '123456' | "
          "return f(2, 3) + n | proc f(a, b) | return a * 10 + b"},
         "235 25 237 27"},
        {{"vars i | for i = 1 while i < 5 | call note(g(i)) | proc g(n) | if n & 1 | vars a = 1, f = '123456' | "
          "else | vars f = '98765', a = 2 | return f(2, 3) + a | proc f(a, b) | return a * 10 + b"},
         "235 878 235 878"},
        // The module's variable, declared by its entry code between two calls.
        {{"call note(g(1)) | call note(g(2)) | vars f = '123456' | call note(g(3)) | proc g(n) | "
          "return f(2, 3) + n | proc f(a, b) | return a * 10 + b"},
         "24 25 237"},
        // A global declared by the called procedure itself, then by its caller.
        {{"vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | if n = 2 | global f = '123456' | "
          "return f(2, 3) + n | proc f(a, b) | return a * 10 + b"},
         "24 236 237"},
        {{looping_with_f, {}, [] { ref_register_constants(constants); }}, "24 25 237 238"},
        {{looping_with_f, {}, [] { window_with_field("f"); }}, "24 25 237 238"},
        {{looping_with_f, [] { window_with_field("f"); }, [] { sm_close_window(); }}, "235 236 26 27"},
        {{looping_with_f, [] { window_with_field("h"); }, [] { sm_prop_set_str(sm_prop_id("h"), PR_NAME, "f"); }},
         "24 25 237 238"},
        {{looping_with_f,
          {},
          [] {
              install_kpl_functions({kpl_function(
                  "f(i,i)", +[](int a, int b) { return a * b; })});
          }},
         "24 25 9 10"},
        {{looping_with_f,
          [] {
              install_kpl_functions({kpl_function(
                  "f(i,i)", +[](int a, int b) { return a * b; })});
          },
          [] {
              std::vector<installed_function_rec> rows;
              for (const installed_function_rec& row : installed_functions(HookKind::prototyped)) {
                  if (std::string_view(row.name) != "f(i,i)") rows.push_back(row);
              }
              replace_functions(HookKind::prototyped, rows);
          }},
         "7 8 26 27"},
    });
}

TEST_F(CompiledCallSiteTest, ProcedureOfAnotherModuleComesAndGoes) {
    const auto public_f = [] { sm_d_kplpublic("proc f(a, b)\nreturn a - b", 0, "lib"); };
    expect_alike({
        {{looping, public_f, [] { sm_kplunload("lib"); }}, "0 1 -1 -1"},
        {{looping, public_f,
          [] {
              sm_kplunload("lib");
              sm_d_kplpublic("proc f(a, b)\nreturn a * b", 0, "lib");
          }},
         "0 1 9 10"},
        {{looping, public_f, [] { open_window("kpl = '''proc f(a, b)\nreturn b - a'''"); }}, "0 1 4 5"},
        {{looping, [] { open_window("kpl = '''proc f(a, b)\nreturn b - a'''"); }, [] { sm_close_window(); }},
         "2 3 -1 -1"},
        // A window with a field of the name opens inside the first call, so the second of the same run is a substring.
        {{"vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(n, 2) + f(n, 2) | "
          "proc f(a, b) | call poke(a) | return a * 100 + b",
          {},
          [] {
              if (stack_top == base_screen) window_with_field("f");
          }},
         "114 46 68"},
        // The caller's locals are not the callee's, and the name's procedure is found beyond them.
        {{"call outer | call note(g(2)) | proc outer | vars f = '123456' | call note(g(1)) | call note(f(2, 3)) | "
          "proc g(n) | return f(2, 3) + n | proc f(a, b) | return a * 10 + b"},
         "24 234 25"},
        // A public module unloaded while its procedure recurses is found until the last of its calls ends.
        {{looping,
          [] { sm_d_kplpublic("proc f(a, b)\nif a < 1\nreturn b\ncall poke(0)\nreturn f(a - 1, b) + 1", 0, "lib"); },
          [] { sm_kplunload("lib"); }},
         "6 -1 -1 -1"},
        // A frame that native code left suspended finds no procedure of its own module, and no variable.
        {{"vars i | for i = 1 while i < 5 | call note(g(i)) | proc g(n) | vars k = 5 | if n > 2 | atch leave_kpl | "
          "return f(n) + k | proc f(n) | return n * 10",
          [] {
              install_functions(HookKind::field, {hook_row(
                                                     "leave_kpl", +[](int, const char*, int, int) {
                                                         sm_set_inkpl(0);
                                                         return 0;
                                                     })});
              sm_d_kplpublic("proc f(n)\nreturn n * 1000", 0, "lib");
          }},
         "15 25 -1 -1"},
        // The module unloaded while its procedure runs keeps its own procedures until that call ends.
        {{"call start | proc start | call note(g(1)) | call note(g(2)) | proc g(n) | return f(n) + poke(n) + f(n) | "
          "proc f(n) | return n * 10",
          [] { sm_d_kplpublic("proc f(n)\nreturn n * 1000", 0, "lib"); },
          [] {
              sm_kplunload("test");
              sm_d_kplpublic("proc f(n)\nreturn n", 0, "lib");
          }},
         "20 40"},
    });
}

// What the calls are given and what they give back: texts of variables that read as numbers or do not, results cut
// to the length of a parameter, numbers near 2^31 and 2^53, and reals between them.
TEST_F(CompiledCallSiteTest, NumbersAndTextsPassAsTheyWould) {
    expect_alike({
        {{"vars i, t = '1.50', u = ' 7', v = '0x10', w = '', x = '-' | for i = 1 while i < 3 | call note(g(i)) | "
          "proc g(n) | return f(t) + f(u) + f(v) + f(w) + f(n) | proc f(a) | call note('<' ## a ## '>') | "
          "return 1"},
         "<1.50> < 7> <0x10> <> <1> 5 <1.50> < 7> <0x10> <> <2> 5"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return f(n * 12345) + f(n) | "
          "proc f(a(2)) | return a"},
         "13 26"},
        {{"vars i, t(3) | for i = 1 while i < 3 | { | t = i * 1234 | call note(g(i)) | } | proc g(n) | "
          "return f(t) + t | proc f(a) | return a"},
         "246 492"},
        {{"vars i | for i = 999999998 while i < 1000000001 | call note(g(i)) | proc g(n) | return f(n) + f(n) | "
          "proc f(a) | return a"},
         "1999999996 1999999998 2000000000"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return f(1073741823 + n) * 2 - f(2) | "
          "proc f(a) | return a"},
         "2147483646 -1"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | double proc g(n) | return f(94906265 + n) * "
          "f(94906265 + n) + 1 - f(2) * 0.5 | proc f(a) | return a"},
         "9007199326062760 9007199515875290"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return f(n) * 0.5 + f(n) * 1.5 | "
          "proc f(a) | return a"},
         "2 4"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | double proc g(n) | return f(n) * 0.1 + f(2.5) | "
          "proc f(a) | return a"},
         "-0.9 -0.8"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return f(2147483646 + n) + f(n - 2147483649) "
          "+ f(n * 999999999) | string proc f(a) | call note(a) | return a"},
         "2147483647 -2147483648 999999999 999999998 2147483648 -2147483647 1999999998 1999999999"},
        // A variable of the module is read when its operator runs, after the calls before it have changed it.
        {{"vars k = 1, i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return k + f(n) * k - k | "
          "proc f(n) | k = k * 10 | return n"},
         "10 200 3000"},
        // A text result compared with a number, a logical result joined, a real result made whole.
        {{"vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return (s(n) = f(n)) + (f(n) > 1) | "
          "string proc s(a) | return '0' ## a | proc f(a) | return a"},
         "1 2 2"},
        {{"vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return d(n) + f(n) | double proc d(a) | "
          "return a / 2 | proc f(a) | return a"},
         "-1 3 -1"},
    });
}

// Errors inside an argument, inside the callee and from the call itself, with a trace of every statement.
TEST_F(CompiledCallSiteTest, ErrorsAreReportedWhereTheyWould) {
    expect_alike({
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return f(n) + f(zz) | proc f(a) | "
          "return a"},
         "-1 -1"},
        {{"vars i, zz = 'x' | for i = 1 while i < 4 | { | if i = 2 | vars zz | call note(g(i)) | } | "
          "proc g(n) | return f(n) + zz | proc f(a) | return a"},
         "-1 2 3"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return f(n) + f(n, 1, 2, 3, 4, 5, 6, 7, "
          "8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20) | proc f(a) | return a"},
         "-1 -1"},
        {{"vars i | for i = 1 while i < 4 | call note(g(i)) | proc g(n) | return f(n) * 2 + f(n - 2) | "
          "proc f(a) | if a = 0 | return nosuch(a) | return a"},
         "1 3 7"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return s(n) + 1 | string proc s(a) | "
          "return 'x' ## a"},
         "-1 -1"},
        {{"call note(r(4)) | proc r(n) | if n < 1 | return 0 | return r(n - 1) + n + r(n - 2) * 0"}, "10"},
        {{"vars i | for i = 1 while i < 3 | call note(g(i)) | proc g(n) | return 2147483647 + f(n) | "
          "proc f(a) | return a"},
         "-1 -1"},
    });
}

}  // namespace
}  // namespace kov::test
