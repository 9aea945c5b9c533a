#include <vector>

#include <kov/fields.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "fields/constants.h"
#include "kpl/functions/registry.h"
#include "kpl/kpl_test.h"
#include "kpl/variable.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "support/screens.h"

namespace kov::test {
namespace {

// What a procedure finds, keeps as a number or learns on its first run must be what it would find afresh on every
// later one, whatever changed in between.
class CachedAnswerTest : public KplTest {
protected:
    CachedAnswerTest() { install_kpl_functions({kpl_function("poke(i)", poke)}); }

    // Lines are separated by " | ".
    static std::string lines(std::string_view text) { return replace_all(text, " | ", "\n"); }

    void expect_outputs(std::initializer_list<std::pair<const char*, const char*>> cases) {
        for (const auto& [source, expected] : cases) EXPECT_EQ(output_of(lines(source)), expected) << source;
    }

    // What poke(n) does to the screen behind the program's back.
    static inline void (*poking)(int) = nullptr;
    static int poke(int n) {
        if (poking) poking(n);
        return 0;
    }
    ~CachedAnswerTest() override { poking = nullptr; }
};

// Frames of one procedure may declare other names, in another order or with other sizes; recursion mixes them.
TEST_F(CachedAnswerTest, EachFrameFindsItsOwnVariables) {
    expect_outputs({
        {"call note(r(3)) | string proc r(n) | if n & 1 | vars a = 'o', b = 'O' | else | vars b = 'E', a = 'e' | "
         "if n > 0 | return a ## b ## r(n - 1) ## a ## b | return a ## b",
         "oOeEoOeEoOeEoO"},
        {"call r(3) | proc r(n) | if n & 1 | vars k(1) | else | vars k(5) | k = n * 11111 | if n > 0 | "
         "call r(n - 1) | call note(k)",
         "0 1 22222 3"},
        {"vars m = 0, i | for i = 1 while i < 5 | call note(g(i)) | call note(m) | proc g(w) | if w = 2 | "
         "vars m = 100 | m = m + 1 | return m",
         "1 101 2 3 3"},
        {"vars x = 10 | call f | call f | proc f | vars i | for i = 1 while i < 4 | { | x = x + 1 | call note(x) | "
         "if i = 2 | vars x = 0 | }",
         "11 12 1 13 14 1"},
        {"vars m = 5, i | for i = 1 while i < 5 | call note(g(i)) | proc g(w) | if w = 3 | vars m = 1 | if m > 2 | "
         "return 1 | return 0",
         "1 1 0 1"},
        {"vars d = 7 | call note(r(2)) | proc r(n) | if n = 1 | vars d = 100 | if n > 0 | "
         "return d + r(n - 1) * 1000 | return d",
         "7100007"},
        {"global q = 1 | call f | call f | proc f | call note(q + 1) | vars q = 10 | call note(q + 1)", "2 11 2 11"},
        {"vars i | for i = 1 while i < 4 | call note(f(i)) | string proc f(n) | vars a[n] | a[n] = n | "
         "if n > 1 | return a[1] ## '/' ## a[n] | return a + 5",
         "6 /2 /3"},
        {"vars a = 1 | call note(f()) | vars a(1) = 23, b = 4 | call note(f()) | proc f | return a + 1", "2 3"},
    });
}

// Native code that a frame calls may run the same procedure again, whose frame finds its own variables.
TEST_F(CachedAnswerTest, ProcedureEnteredAgainFromNativeCode) {
    poking = [](int n) { sm_kplcall(format_text("f %d", n * 10).c_str()); };
    EXPECT_EQ(output_of("call f 1\nproc f(n)\nif n < 5\nvars b = n + 1\nvars a = n * 3\nif n < 5\ncall poke(n + 1)\n"
                        "if n < 5\ncall note(a + b)\nelse\ncall note(a)"),
              "60 5");
}

// A module loaded again has other variables and procedures, though its texts may read the same.
TEST_F(CachedAnswerTest, ReloadedModuleFindsItsNewVariables) {
    run("vars v = 1\nproc f\nreturn v + 1");
    EXPECT_EQ(sm_kplcall("f") * 10 + sm_kplcall("f"), 22);
    run("vars w = 3, v = 5\nproc f\nreturn v + w");
    EXPECT_EQ(sm_kplcall("f") * 10 + sm_kplcall("f"), 88);
    run("proc f\nvars v = 4\nreturn v + 1");
    EXPECT_EQ(sm_kplcall("f") * 10 + sm_kplcall("f"), 55);
    EXPECT_THAT(messages, testing::IsEmpty());
}

// A call finds the procedure or function that its name stands for now: in the screen's module, in a public module, or
// installed, each of which may come or go between two calls.
TEST_F(CachedAnswerTest, CalledNameFollowsModulesAndInstalledFunctions) {
    run("proc show\ncall note(who(1))");
    sm_d_kplpublic("proc who(n)\nreturn n + 1", 0, "first");
    sm_kplcall("show");
    sm_kplunload("first");
    sm_d_kplpublic("proc who(n)\nreturn n + 2", 0, "second");
    sm_kplcall("show");
    open_screen("");
    open_window("kpl = '''proc who(n)\nreturn n + 3'''");
    sm_kplcall("show");
    install_kpl_functions({kpl_function(
        "who(i)", +[](int n) { return n + 4; })});
    sm_kplcall("show");
    std::vector<installed_function_rec> rows;
    for (const installed_function_rec& row : installed_functions(HookKind::prototyped)) {
        if (std::string_view(row.name) != "who(i)") rows.push_back(row);
    }
    replace_functions(HookKind::prototyped, rows);
    sm_kplcall("show");
    sm_close_window();
    sm_kplcall("show");
    EXPECT_EQ(notes, "2 3 4 5 4 3");
    EXPECT_THAT(messages, testing::IsEmpty());
}

// A name registered as a constant between two calls stands for the constant from then on.
TEST_F(CachedAnswerTest, CalledNameSeesAConstantRegisteredLater) {
    run("proc show\ncall note(late_constant(1))\nproc late_constant(n)\nreturn n + 1");
    sm_kplcall("show");
    sm_kplcall("show");
    static constexpr SymbolicConstant constants[] = {{"late_constant", 7}};
    ref_register_constants(constants);
    const ScopeExit forgotten([] { ref_forget_constants(constants); });
    sm_kplcall("show");
    EXPECT_EQ(notes, "2 2 7");
    EXPECT_THAT(messages, testing::IsEmpty());
}

// A window with a field of that name, which holds "abcdef".
void window_with_field(const char* name) {
    open_window(format_text(R"(field = [{name = "%s", line = 0, column = 0, length = 8}])", name));
    sm_n_putfield(name, "abcdef");
}

// A call site that has kept what its name stands for sees every change that gives the name another meaning, made
// between two of its calls: by the program, or by native code that it calls. A variable, field, global or constant of
// the name makes the parenthesis a substring; an installed function, or a procedure elsewhere, takes the call.
TEST_F(CachedAnswerTest, CallSiteSeesEachChangeOfWhatItsNameMeans) {
    static constexpr SymbolicConstant constants[] = {{"f", 12345}};
    const ScopeExit forgotten([] { ref_forget_constants(constants); });
    const auto in_loop = [](int message, int line, const char* before, const char* after) {
        return msg_format(SM_3KPL_ERR, sm_msg_get(message), line, "test (proc loop) ", before, after);
    };
    // Calls f(2, 3) four times from a procedure, and makes the change after the second; f is a procedure of the
    // module unless it comes from elsewhere.
    const auto looping = [](const char* change, bool has_f = true) {
        return format_text(
            "call loop | proc loop | vars i | for i = 1 while i < 5 | { | call note(f(2, 3)) | "
            "if i = 2 | %s | }%s",
            change, has_f ? " | proc f(a, b) | return a + b" : "");
    };
    struct Case {
        std::string source;
        void (*before)() = nullptr;  // the state the program starts in
        void (*change)() = nullptr;  // what poke does
        const char* notes = "";
        std::string message{};
    };
    const Case cases[] = {
        {looping("vars f = 'abcdef'"), {}, {}, "5 5 bcd bcd"},
        {looping("global f = 'abcdef'"), {}, {}, "5 5 bcd bcd"},
        {looping("call poke(0)"), {}, [] { ref_register_constants(constants); }, "5 5 234 234"},
        {looping("call poke(0)"),
         {},
         [] {
             install_kpl_functions({kpl_function(
                 "f(i,i)", +[](int a, int b) { return a * b; })});
         },
         "5 5 6 6"},
        {looping("call poke(0)"), {}, [] { window_with_field("f"); }, "5 5 bcd bcd"},
        {looping("call poke(0)"), [] { window_with_field("f"); }, [] { sm_close_window(); }, "bcd bcd 5 5"},
        {looping("call poke(0)"), [] { window_with_field("g"); },
         [] { sm_prop_set_str(sm_prop_id("g"), PR_NAME, "f"); }, "5 5 bcd bcd"},
        {looping("call poke(0)"), [] { window_with_field("f"); }, [] { sm_obj_delete("f"); }, "bcd bcd 5 5"},
        {looping("call poke(0)"),
         [] {
             window_with_field("f");
             open_window("", "top");
         },
         [] { sm_obj_copy("top", "window!f"); }, "5 5 bcd bcd"},
        // The procedure in a public module of its own, which goes, is replaced, or is hidden by a screen's.
        {looping("call poke(0)", false), [] { sm_d_kplpublic("proc f(a, b)\nreturn a - b", 0, "lib"); },
         [] { sm_kplunload("lib"); }, "-1 -1", in_loop(SM_NOFILE, 6, "call note(", "f(2, 3))")},
        {looping("call poke(0)", false), [] { sm_d_kplpublic("proc f(a, b)\nreturn a - b", 0, "lib"); },
         [] {
             sm_kplunload("lib");
             sm_d_kplpublic("proc f(a, b)\nreturn a * b", 0, "lib");
         },
         "-1 -1 6 6"},
        {looping("call poke(0)", false), [] { sm_d_kplpublic("proc f(a, b)\nreturn a - b", 0, "lib"); },
         [] { open_window("kpl = '''proc f(a, b)\nreturn b - a'''"); }, "-1 -1 1 1"},
        // Frames of one procedure, with and without a local of the name.
        {"call r(3) | proc r(n) | if n = 2 | vars f = 'abcdef' | call note(f(2, 3)) | if n > 0 | call r(n - 1) | "
         "proc f(a, b) | return a + b",
         {},
         {},
         "5 bcd 5 5"},
        // The calling frame's locals are not the called procedure's; its module's variables are.
        {"call loop | proc loop | vars i | for i = 1 while i < 5 | { | call note(g()) | if i = 2 | "
         "vars f = 'abcdef' | } | proc g | return f(2, 3) | proc f(a, b) | return a + b",
         {},
         {},
         "5 5 5 5"},
        {"call g | call g | vars f = 'abcdef' | call g | proc g | call note(f(2, 3)) | proc f(a, b) | return a + b",
         {},
         {},
         "5 5 bcd"},
        // A global means its name even to the calls that the initial value of a later global makes.
        {"call note(g()) | global a = g(), f = 'abcdef' | call note(a) | call note(g()) | string proc g | "
         "return f(2, 3) | proc f(a, b) | return a + b",
         {},
         {},
         "5 5 bcd"},
        {"global a = f(2, 3), f = 'abcdef' | call g | call note(a) | proc g | call note(f(2, 3)) | proc f(a, b) | "
         "return a + b",
         {},
         {},
         "bcd 5"},
    };
    const screen_rec* const base = &open_screen("");
    const auto functions = installed_functions(HookKind::prototyped);
    const std::vector<installed_function_rec> installed(functions.begin(), functions.end());
    for (const Case& test : cases) {
        if (test.before) test.before();
        static void (*change)() = nullptr;
        change = test.change;
        poking = [](int) { change(); };
        run(lines(test.source));
        EXPECT_EQ(notes, test.notes) << test.source;
        if (test.message.empty()) {
            EXPECT_THAT(messages, testing::IsEmpty()) << test.source;
        } else {
            EXPECT_THAT(messages, testing::ElementsAre(test.message)) << test.source;
        }
        while (stack_top != base) sm_close_window();
        sm_kplunload("lib");
        ref_forget_constants(constants);
        replace_functions(HookKind::prototyped, installed);
        kpl_forget_global_variables();
    }
}

// A procedure's result is passed on as its text: cut to the length that takes it, compared as text where text is
// compared.
TEST_F(CachedAnswerTest, ResultsPassOnAsTheirTexts) {
    expect_outputs({
        {"call note(f(g(100)) ## ' ' ## f(g(-50)) ## ' ' ## f(g(999999999)) ## ' ' ## f(g(1000000000))) | "
         "proc f(a(2)) | return a + 0 | proc g(x) | return x",
         "10 -5 99 10"},
        {"call note(h(g(345)) ## h(g(6))) | string proc h | parms a(1) | return a ## '.' | proc g(x) | return x",
         "3.6."},
        {"vars k(2) | k = g(100) | call note(k + 1) | k = g(7) + g(8) | call note(k) | proc g(x) | return x", "11 15"},
        {"call note((b(5) + 1) ## b(0) ## (b(5) = 1)) | proc b(x) | return x > 1", "201"},
        {"call note((g(7) == '07') ## (g(7) == '7') ## (g(7) < '10') ## (g(-1) ## '')) | proc g(x) | return x",
         "010-1"},
        {"call note(g(3) ## g(-0) ## (g(2) * 0.5) ## ' ' ## (g(2147483647) + 1)) | proc g(x) | return x",
         "301 2147483648"},
        {"call note(d(2) ## ' ' ## (d(2) + 1) ## ' ' ## d(0.1 * 3)) | double proc d(x) | return x", "2 3 0.3"},
        {"call note(@length(g(12345)) ## @length(g(1234567890)) ## ' ' ## (g(0) ## '') ## (g(5) = '') ## "
         "(g(5) = '5') ## (g(5) = 'x') ## ' ' ## (g(9) < 'a') ## (g(10) < g(9)) ## ' ' ## (g(12) ## g(-3))) | "
         "proc g(x) | return x",
         "510 0010 10 12-3"},
        {"vars i, t | for i = 1 while i < 3 | { | if g(i - 1) | call note('y') | t = g(i * 7) | call note(t ## ':' ## "
         "poke(g(i)) ## ':' ## f(g(i * 40), g(i)) ## ':' ## (g(i) + g(i) * 0.5)) | } | proc g(x) | return x | "
         "string proc f(a(1), b) | return a ## b",
         "7:0:41:1.5 y 14:0:82:3"},
        {"vars i | for i = 1 while i < 4 | { | switch g(i) | case 1 | call note('a') | case '2' | call note('b') | "
         "case g(3) | call note('c') | } | proc g(x) | return x",
         "a b c"},
        {"call sm_option(DECIMAL_PLACES, 2) | call note(g(2) ## ' ' ## (g(2) / 4) ## ' ' ## f(g(3))) | "
         "proc g(x) | return x | string proc f(a) | return a ## '.'",
         "2 0.50 3."},
    });
}

// Value parameters bound at once take their arguments as the declarations one by one would: repeated names, missing
// and surplus arguments, numbers and texts side by side, a module variable of the same name, a parameter cut short.
TEST_F(CachedAnswerTest, ParametersTakeTheirArguments) {
    expect_outputs({
        {"vars i | for i = 1 while i < 3 | call note(f(i, i * 10) ## '/' ## f(i)) | string proc f(a, a) | "
         "return a ## '.'",
         "10./. 20./."},
        {"vars i | for i = 1 while i < 3 | call note(f(i) ## f(i, 'x', 3) ## f()) | string proc f(a, b) | "
         "return a ## '.' ## b ## ';'",
         "1.;1.x;.; 2.;2.x;.;"},
        {"vars a = 5, i | for i = 1 while i < 3 | call note(f(i) + a) | proc f(a) | return a * 10", "15 25"},
        {"vars i | for i = 8 while i < 11 | call note(f(i * 12) ## ' ' ## g(i)) | proc f(a(2)) | return a + 0 | "
         "string proc g(n) | vars t(1) = n | return t ## n",
         "96 88 10 99 12 110"},
        {"vars i | for i = 1 while i < 3 | call note(f(i)) | proc f(n) | vars m = n * 2 | return g(m, n) | "
         "proc g(x, y) | return x * 10 + y",
         "21 42"},
    });
}

// Integers and reals meet as real arithmetic would have them, and a result of the integer type must be whole.
TEST_F(CachedAnswerTest, IntegersAndRealsMeet) {
    expect_outputs({
        {"call note((g(3) / 2) ## ' ' ## (g(7) + 0.5) ## ' ' ## (g(-4) * 0.25) ## ' ' ## (1 - g(1))) | "
         "proc g(x) | return x",
         "1.5 7.5 -1 0"},
        {"call note(h(6) ## ' ' ## (h(8) + 0.5)) | proc h(x) | return x / 2", "3 4.5"},
        {"call note(k(0) ## k(2) ## ' ' ## (k(4) + k(2))) | proc k(x) | return x * 0.5 + 2", "23 7"},
    });
}

// Arithmetic kept as numbers writes what real arithmetic would, up to and beyond the integers' range.
TEST_F(CachedAnswerTest, NumbersAtTheirLimits) {
    expect_outputs({
        {"vars i, s = 2147483640 | for i = 1 while i < 4 | { | s = s + 3 | call note(s) | }",
         "2147483643 2147483646 2147483649"},
        {"vars i, s = -2147483645 | for i = 1 while i < 4 | { | s = s - 1 | call note(s) | }",
         "-2147483646 -2147483647 -2147483648"},
        {"vars i, a | for i = 1 while i < 4 | { | a = i * 0.1 * 10 | call note(a) | }", "1 2 3"},
        {"vars i, a | for i = 1 while i < 3 | { | a = (0 - i) * 0 | call note(a ## '/' ## (a + 0)) | }", "0/0 0/0"},
        {"vars i, a | for i = 1 while i < 3 | { | a = 9007199254740993 + i - i | call note(a) | }",
         "9007199254740991 9007199254740992"},
        {"vars i, k(2), m(1) | for i = 99 while i < 101 | { | k = i + 1 | m = -i + 100 | call note(k ## m) | }",
         "101 100"},
        {"vars i, k(3) | for i = 1 while i < 4 | { | k = i * 333 | if k > 700 | call note(k) | }", "999"},
        {"vars i, a, n | for i = 1 while i < 3 | { | a = i * 11111 | cat a(2, 2) 'xy' | call note(a) | a = i + 5 | "
         "length n a | cat a a a | call note(a + n) | }",
         "1xy11 67 2xy22 78"},
        {"vars i, a, b = 999999999 | for i = 1 while i < 3 | { | a = (b * b + 1) - b * b | call note(a) | "
         "a = b * b * 3 / 3 - b * b + i | call note(a) | if (b * b + 1) - b * b > 0 | call note(y) | }",
         "0 1 0 2"},
        {"vars k(3) | for k = 0 while k < 1 step 0.25 | call note(k)", "0 0.2 0.4 0.6 0.8"},
        {"vars k(2) | for k = 90 while k > 50 step 5 | call note(k) | call note(k)", "90 95 10"},
        {"vars i, a = '-0', b = '007' | for i = 1 while i < 3 | call note((a * -1.5) ## (a = 0) ## (b + i) ## (b = 7))",
         "0181 0191"},
    });
}

// A field reads as the number its text holds now, however the screen manager changed it between two reads.
TEST_F(CachedAnswerTest, FieldNumbersFollowOtherWrites) {
    open_screen(R"(field = [{name = "f", line = 0, column = 0, length = 2},
                            {name = "g", line = 1, column = 0, length = 3, elements = 3, max_occurrences = 9}])");
    poking = [](int n) {
        if (n == 1) sm_n_putfield("f", "07");
        if (n == 2) sm_cl_unprot();
        if (n == 3) sm_prop_set_int(sm_prop_id("f"), PR_LENGTH, 1);
        if (n == 4) sm_i_ioccur("g", 1, 1);
        if (n == 5) sm_i_doccur("g", 1, 1);
        if (n == 6) sm_n_clear_array("g");
    };
    expect_outputs({
        {"vars i | for i = 1 while i < 4 | { | f = i * 33 | call note(f + 0) | }", "33 66 99"},
        {"vars i | for i = 1 while i < 4 | { | f = i * 10 | if i = 2 | call poke(1) | call note(f + 1) | }", "11 8 31"},
        {"vars i | for i = 1 while i < 4 | { | f = i * 10 | if i = 2 | call poke(2) | call note(f + 1) | }", "11 1 31"},
        {"vars i | for i = 1 while i < 3 | { | g[1] = i * 10 | g[2] = i | call poke(3 + i) | "
         "call note((g[1] + 0) ## '/' ## (g[2] + 0)) | }",
         "0/10 2/1"},
        {"vars i | for i = 1 while i < 3 | { | g[1] = i * 10 | call poke(6) | call note(g[1] + 1) | }", "1 1"},
        {"vars i | for i = 1 while i < 3 | { | f = 12 | if i = 2 | call poke(3) | call note(f + 0) | }", "12 1"},
    });
}

// A procedure whose module is unloaded while it runs goes on with the statements it began with, and its calls still
// find its own module's procedures before another public module's; once it has ended, they are gone.
TEST_F(CachedAnswerTest, ModuleUnloadedWhileItsProcedureRuns) {
    poking = [](int n) {
        sm_kplunload("test");
        const std::string source = "proc g(x)\nreturn x * " + std::to_string(n);
        sm_d_kplpublic(source.c_str(), 0, "other");
    };
    EXPECT_EQ(output_of(lines("proc f | vars i | for i = 1 while i < 4 | { | call note(g(i)) | "
                              "call poke(i * 100) | call note(g(i) + 1) | } | proc g(x) | return x")),
              "");
    EXPECT_EQ(sm_kplcall("f"), 0);
    EXPECT_EQ(notes, "1 2 2 3 3 4");
    EXPECT_EQ(sm_kplcall("g 2"), 200);
    EXPECT_THAT(messages, testing::IsEmpty());
    sm_kplunload("other");
}

// A procedure's results written as texts, cut, joined and compared, on both sides of the integers' range.
TEST_F(CachedAnswerTest, ResultsAsTextsAndBeyondTheIntegers) {
    expect_outputs({
        {"call note(f(g(42)) ## f(g(-42)) ## f(g(1000000000)) ## f(g(0))) | string proc f(a(1)) | return a | "
         "proc g(x) | return x",
         "4-10"},
        {"vars k(1) | k = g(7) ## g(8) | call note(k ## (g(5) ## g(-6) ## g(0))) | proc g(x) | return x", "75-60"},
        {"call note((g(10) = '10') ## (g(10) < '9') ## (g(10) < g(9)) ## (g(10) = 10.0)) | proc g(x) | return x",
         "1101"},
        {"call note((g(2147483647) + 1) ## ' ' ## (g(-2147483647) - 2) ## ' ' ## (g(99999) * g(99999) * g(9999))) "
         "| proc g(x) | return x",
         "2147483648 -2147483649 99988000209999"},
        {"call note((g(94906267) * g(94906267)) ## ' ' ## (g(94906267) * g(94906267) + 1 - g(94906267) * "
         "g(94906267))) | proc g(x) | return x",
         "9007199515875290 0"},
        {"vars v | v = g(5) | call note(v ## '|' ## @length(v) ## '|' ## s(v) ## '|' ## (s(5) + 1)) | "
         "proc g(x) | return x | string proc s(x) | return x ## x",
         "5|1|55|56"},
        {"vars i | for i = 1 while i < 3 | { | switch g(i * 3) | case '03' | call note a | case 3 | call note b | "
         "case '6' | call note c | } | proc g(x) | return x",
         "b c"},
        {"call note(f('007') ## ' ' ## s('007') ## ' ' ## f(' 7')) | proc f(a) | return a + 1 | string proc s(a) | "
         "return a",
         "8 007 8"},
    });
}

}  // namespace
}  // namespace kov::test
