#include <algorithm>

#include <kov/fields.h>
#include <kov/keys.h>

#include "fields/globals.h"
#include "kpl/kpl_test.h"
#include "kpl/statement_hooks.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/extension_hooks.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class StatementTest : public KplTest {
protected:
    // Lines are separated by " | ".
    static std::string lines(std::string_view text) { return replace_all(text, " | ", "\n"); }

    void expect_outputs(std::initializer_list<std::pair<const char*, const char*>> cases) {
        for (const auto& [source, expected] : cases) EXPECT_EQ(output_of(lines(source)), expected) << source;
    }
};

TEST_F(StatementTest, Loops) {
    expect_outputs({
        {"vars i | for i = 1 while i <= 3 | call note(i) | call note(i)", "1 2 3 4"},
        {"vars i | for i = 1 while i < 2 step 0.4 | call note(i)", "1 1.4 1.8"},
        {"vars i | for i = 1234567 while i > 1234565 step -1 | call note(i)", "1234567 1234566"},
        {"vars i = 0 | while i < 5 | { | i = i + 1 | if i & 1 | next | call note(i) | }", "2 4"},
        {"vars i, j | for i = 1 while i < 3 | for j = 1 while j < 3 | call note(i ## j)", "11 12 21 22"},
        {"vars i, j | for i = 1 while 1 | { | for j = 1 while 1 | { | if j > i | break | if i = 3 | break 2 | "
         "call note(i ## j) | } | } | call note('end')",
         "11 21 22 end"},
        {"vars i | for i = 1 while i < 3 | { | call note(i) | vars i(9) = 5 | } | call note(i)", "1 6"},
        {"vars i | if 0 | for i = 1 while 1 | if 1 | flush | else | flush | else | call note('skipped')", "skipped"},
    });
}

TEST_F(StatementTest, Branches) {
    expect_outputs({
        {"vars i | for i = 1 while i < 4 | if i = 1 | call note a | else if i < 3 | call note b | else | call note c",
         "a b c"},
        {"if 1 | call note a | else if :nothing | call note b", "a"},
        {"vars i | for i = 0 while i < 4 | if i & 2 | if i & 1 | call note 3 | else | call note 2 | else | call note -",
         "- - 2 3"},
        {"vars i | for i = 1 while i < 5 | { | switch i | case 1, 2 | call note a | case 2, '3' | { | call note b | } "
         "| "
         "default | call note c | }",
         "a a b c"},
        {"vars code = '007', other = '7' | switch code | case other | call note a | case code | call note b", "b"},
    });
}

const char* line_feed() { return "\n"; }

TEST_F(StatementTest, Variables) {
    install_kpl_functions({kpl_function("line_feed()", line_feed)});
    expect_outputs({
        {"vars a(3) = 'abcdef' b[3](2) = {'x ', 123} | call note(a ## b[1] ## b[2] ## b[3] ## '.')", "abcx12."},
        // An initial value loses its trailing blanks only.
        {"vars lf = line_feed(), a[2] = {'x' ## lf, '\t  '} | call note('[' ## lf ## a[1] ## a[2] ## ']')",
         "[\nx\n\t]"},
        {"vars n = 2, a[n + 1] | a[3] = 'z' | call note(a[3])", "z"},
        {"global g = 1 | call f | call note(g) | proc f | vars g = 2 | call note(g)", "2 1"},
        {"vars m = 1 | call f | call note(m) | proc f | m = m + 1", "2"},
        {"call f 1 2 3 | proc f | parms a b[2] c | call note(a ## b[1] ## b[2] ## c)", "123"},
        {"call f 1 2 3 | proc f | vars a[3], b[2] | parms a[3] b | call note(a[3] ## b[1] ## b[2])", "123"},
        {"vars s = 'abcdef', n | cat s(2,3) 'X' | call note(s) | cat s(8,2) 'Y' s | call note(s) | length n s '!' | "
         "call note(n) | cat s s n | call note(s)",
         "aXcdef aXcdef Ya 10 aXcdef Ya10"},
        {"vars a[2] = {1, 2}, b[2] | send data a | receive data b | call note(b[2])", "2"},
    });
}

// A statement's tokens are remembered, but what its names stand for is not.
TEST_F(StatementTest, RepeatedStatementsSeeChanges) {
    expect_outputs({
        {"vars i | for i = 1 while i < 4 | { | call note(f(2, 1)) | if i = 2 | vars f = 'xyz' | } | "
         "proc f(a, b) | return a + b",
         "3 3 y"},
        {"vars i, v[4] = {3, 12, -1.5, ''}, a, b = 12 | for i = 1 while i < 5 | { | a = v[i] | call note(a) | "
         "if a * 2 - 1 > 4 && a != b || a == 0 | call note yes | a = a * 100000000 * 10 + 0.5 | call note(a) | }",
         "3 yes 3000000000.5 12 12000000000.5 -1.5 -1499999999.5  yes 0.5"},
        {"global v = 'g' | vars i | for i = 1 while i < 4 | { | call note(v) | if i = 2 | vars v = 'l' | }", "g g l"},
        {"vars i, op[2] = {'+', '*'}, x | for i = 1 while i < 3 | { | x = 3 :op[i] 4 | call note(x) | }", "7 12"},
        // Calls of one procedure whose locals differ in order, in shadowing, or in names made anew for each.
        {"vars i | for i = 1 while i < 4 | call note(f(i)) | string proc f(w) | if w = 2 | vars b = 'y', a = 'x' | "
         "else | vars a = 'p', b = 'q' | return a ## b",
         "pq xy pq"},
        {"vars m = 'module', i | for i = 1 while i < 4 | call note(g(i)) | string proc g(w) | if w = 2 | "
         "vars m = 'local' | return m",
         "module local module"},
        {"global m = 'global' | call f | vars m = 'module' | call f | proc f | call note(m)", "global module"},
        {"vars i, sum = 0, base = 10 | for i = 1 while i < 300 | sum = sum + h(i) | call note(sum) | proc h(w) | "
         "vars x:w = w, y = 1 | return y + x:w + base",
         "48139"},
        {"vars i, x | for i = 1 while i < 4 | { | x = i / 2 + 1 | call note(x) | call sm_option(DECIMAL_PLACES, 2) | }",
         "1.5 2.00 2.50"},
    });
}

// Loops keep counters and sums as numbers; what a program reads back is always the text that it stored.
TEST_F(StatementTest, CountedNumbersReadAsTheirTexts) {
    expect_outputs({
        {"vars k(2), i | for i = 98 while i < 101 | { | k = i + 0 | call note(k) | }", "98 99 10"},
        {"vars s, i | for i = -2 while i < 2 | { | s = i * 3 | call note(s ## (s + 1)) | }", "-6-5 -3-2 01 34"},
        {"vars x, i | for i = 1 while i < 3 | { | x = 999999998 + i | call note(x ## '/' ## (x > 999999999)) | }",
         "999999999/0 1000000000/1"},
        {"vars a[3], i | for a[1] = 5 while i < 2 | { | i = i + 1 | a[2] = 'x' | a[2] = '' | call note(a[1]) | }",
         "5 6"},
        {"vars i, t | for i = 1 while i < 3 | { | t = i + 1 | cat t t 'x' | call note(t) | }", "2x 3x"},
        {"vars i | for i = 1 while i < 3 | call note(f(100 * i + 23) ## f(i - 3) ## g(i / 2 + 0.5)) | "
         "proc f(a(2)) | return a | string proc g(x) | return x ## '.'",
         "12-21. 22-11.5."},
        {"call note(f(1 + 1, 2 * 3, 'x', 4 - 5)) | string proc f | parms a[3] b | return a[1] ## a[2] ## a[3] ## b",
         "26x-1"},
        {"call note((f(4) + 1) ## (f(-3) * 2) ## (f(999999999) + 1) ## ' ' ## (f(2000000000) / 3) ## f(7)) | "
         "proc f(a) | return a",
         "5-61000000000 666666666.6666677"},
        {"call sm_option(DECIMAL_PLACES, 2) | call note(g(1 + 1) ## g(1 = 1)) | string proc g(x) | return x ## '.'",
         "2.00.1."},
    });
}

// Statements that repeat take a quicker way from their second run on; every turn must read as the first did.
TEST_F(StatementTest, RepeatedNumbersReadAsTheFirstRunDid) {
    expect_outputs({
        {"vars i, a, b | for i = 1 while i < 5 | { | if i = 2 | a = '07' | if i = 3 | a = ' 8' | if i = 4 | "
         "a = '9.00' | b = a + 1 | if a > 6 | call note(b) | }",
         "8 9 10"},
        {"vars i, a | for i = -1 while i < 2 | { | a = i * 0 | call note(a ## '/' ## (a - 1)) | }", "0/-1 0/-1 0/-1"},
        {"vars i, a = 2000000000 | for i = 1 while i < 3 | { | a = a + 1000000000 | call note(a ## '/' ## (a > i)) | }",
         "3000000000/1 4000000000/1"},
        {"vars i | for i = 2147483646 while i < 2147483649 | call note(i)", "2147483646 2147483647 2147483648"},
        {"vars i, a, b | for i = 1 while i < 3 | { | a = i / 2 | b = a * 2 | call note(a ## ' ' ## b) | }",
         "0.5 1 1 2"},
        {"vars i, j = 10 | for i = 8 while i < 12 | if i < j && j > 9 | call note(i)", "8 9"},
        {"vars i | global k | for i = 1 while i < 4 | { | k = i * 10 | if i = 2 | call sm_n_putfield('k', '07') | "
         "call note(k + 1) | }",
         "11 8 31"},
        {"vars i | for i = 1 while i < 4 | call note(f(i * 50)) | proc f(a(2)) | vars b(1) | b = a + 0 | return b",
         "5 1 1"},
        {"vars i, abcdefghijabcdefghijabcdefghijkl = 'abcdef' | for i = 1 while i < 3 | "
         "call note(abcdefghijabcdefghijabcdefghijkl(2, 3))",
         "bcd bcd"},
        {"call note(fib(15) ## h(3)) | proc fib(n) | if n < 2 | return n | return fib(n - 1) + fib(n - 2) | double "
         "proc h(n) | vars k(1) | k = n * 4 | return k",
         "6101"},
    });
}

// Loops left from deep inside, conditions with effects, a body that changes its loop's counter or step or the
// counter's length, and errors in conditions: what they print, and where an error is reported.
TEST_F(StatementTest, LoopsChangedFromInside) {
    install_functions(HookKind::field, {hook_row(
                                           "leave_kpl", +[](int, const char*, int, int) {
                                               sm_set_inkpl(0);  // and not back: its caller is suspended
                                               return 0;
                                           })});
    struct Case {
        const char* source;
        const char* notes;
        std::string message;
    };
    const auto at = [](int message, int line, const char* before, const char* after) {
        return msg_format(SM_3KPL_ERR, sm_msg_get(message), line, "test", before, after);
    };
    const Case cases[] = {
        {"vars i, j, k | for i = 1 while i < 4 | { | j = 0 | while j < 3 | { | j = j + 1 | "
         "for k = 1 while k < 4 | { | if k = 2 & j = 2 | next | if k = 3 & i = 2 | break 2 | "
         "if i = 3 & j = 3 | break 3 | call note(i ## j ## k) | } | } | } | call note(i ## j ## k)",
         "111 112 113 121 123 131 132 133 211 212 311 312 313 321 323 331"},
        {"vars i, j | for i = 1 while i < 4 | { | switch i | case 2 | { | for j = 1 while j < 9 | { | if j = 2 | next "
         "| if j = 4 | break 2 | call note(i ## j) | } | } | default | call note(i) | }",
         "1 21 23"},
        {"call note(f(1) ## f(2) ## f(3) ## f(4)) | proc f(n) | vars i | for i = 1 while 1 | { | switch i | "
         "case n | return i * 10 | } | return -1",
         "10203040"},
        {"call note(f(2)) | proc f(n) | vars i | while 1 | for i = 1 while i < 9 | if i = n | return i | else | "
         "call note(i)",
         "1 2"},
        {"vars i | for i = 1 while i < 5 | if t(i, 1) | call note one | else if t(i, 2) | call note two | "
         "else if t(i, 3) | call note three | else | call note none | proc t(i, n) | call note(i ## ':' ## n) | "
         "return i = n",
         "1:1 one 2:1 2:2 two 3:1 3:2 3:3 three 4:1 4:2 4:3 none"},
        {"vars i, s = 1 | for i = 1 while i < 6 step s | { | s = s + 10 | call note(i ## '/' ## s) | }",
         "1/11 2/21 3/31 4/41 5/51"},
        {"vars i | for i = 1 while i < 40 | { | call note(i) | i = i * 3 | }", "1 4 13"},
        {"vars i | for i = 1 while i < 6 | { | call note(i) | if i = 2 | i = 3.5 | if i = 4.5 | i = '05' | }",
         "1 2 4.5"},
        {"vars i | for i = 1 while i < 9 | { | call note(i) | vars i(1) | i = 8 | }", "1"},
        {"vars i | for i = 1 while i < 99 | { | call note(i) | if i = 3 | vars i(2) | i = i * 9 | }", "1 10 91"},
        {"call note(r(4)) | proc r(n) | vars i, s = 0 | if n = 0 | return 1 | for i = 1 while i <= n | "
         "s = s + r(n - 1) | return s",
         "24"},
        {"call r(2) | proc r(n) | vars i | for i = 1 while i < 3 | { | if n > 0 | call r(n - 1) | "
         "call note(n ## i) | if n = 1 | next | }",
         "01 02 11 01 02 12 21 01 02 11 01 02 12 22"},
        {"vars a[3] | for a[3] = 1 while a[3] < 4 | { | call note(a[3]) | if a[3] = 2 | vars a[1] | }", "1 2",
         at(SM_FNUM, 2, "while ", "a[3] < 4")},
        {"vars i, x = 0 | for i = 1 while x / (3 - i) < 9 | x = x + 1", "",
         at(SM_DZERO, 2, "while x ", "/ (3 - i) < 9")},
        {"vars i | for i = 1 while i < 4 | if i = 2 | call note two | else if 1 / (i - 3) | call note(i)", "1 two",
         at(SM_DZERO, 5, "else if 1 ", "/ (i - 3)")},
        {"vars i, n = 0 | while i < 4 & n < 9 | { | n = n + 1 | i = i + 1 | call note(i) | if i = 3 | "
         "vars i(1) = 'abc' | }",
         "1 2 3", at(SM_MISMATCH, 2, "while i ", "< 4 & n < 9")},
        {"vars i, n = 0 | for i = 1 while i < 4 | { | n = n + 1 | if i = 2 | atch leave_kpl | }", "",
         at(SM_FNUM, 2, "while ", "i < 4")},
    };
    for (const auto& [source, notes, message] : cases) {
        EXPECT_EQ(run(lines(source)), notes) << source;
        if (message.empty()) {
            EXPECT_THAT(messages, testing::IsEmpty()) << source;
        } else {
            EXPECT_THAT(messages, ElementsAre(message)) << source;
        }
    }
}

TEST_F(StatementTest, Errors) {
    const std::pair<const char*, int> cases[] = {
        {"break", SM_BREAK},
        {"next", SM_NEXT},
        {"flush | else | flush", SM_ILLELSE},
        {"case 1", SM_ILLELSE},
        {"if 1 2 | flush", SM_EXCESS},
        {"for nothing = 1 while 1 | flush", SM_FNUM},
        {"step 1", SM_FOR},
        {"return 1.5", SM_MISMATCH},
        {"if 0 | proc f | flush", SM_EOT},
        {"vars 1a", SM_NONAME},
        {"vars a(256)", SM_BIGVAR},
        {"vars a[0]", SM_SYNTAX},
        {"vars a(1)(2)", SM_SYNTAX},
        {"vars a[2000000]", SM_MALLOC},
        {"vars a = {1", SM_FNUM},
        {"retvar 3", SM_FNUM},
        {"call nothing", SM_NOFILE},
        {"public nothing", SM_NOFILE},
        {"x = :nothing", SM_FNUM},
        {"sql commit", SM_DBI_NOT_INST},
        {"rwrun x", SM_RW_NOT_INST},
        {"xa_begin", SM_TPI_NOT_INST},
        {"receive args x", SM_TPI_NOT_INST},
        {"return_args x", SM_TPI_NOT_INST},
        // The arguments' digits count towards the limit of their bytes, as their texts would.
        {"vars s(250), i | for i = 1 while i <= 250 | cat s s 'x' | "
         "call note(f(s, s, s, s, s, s, s, s, 2000000001, 2000000002, 2000000003, 2000000004)) | proc f",
         SM_EOL},
    };
    // Compiling a screen in this process installs the report writer.
    const ScopedValue no_report_writer(rw_event_hook, nullptr);
    for (const auto& [source, error] : cases) {
        EXPECT_EQ(run(lines(source) + "\ncall note(1)"), "") << source;
        EXPECT_THAT(messages, reports(error)) << source;
    }
    editor_test_mode = 1;
    EXPECT_EQ(output_of(lines("xa_begin | rwrun x | call note(1)")), "1");
}

TEST_F(StatementTest, ErrorNamesItsPlaceAndEndsOnlyItsProcedure) {
    EXPECT_EQ(run(lines("call note(f(0)) | proc f(a) | return 2 + 1 / a | call note('not here')")), "-1");
    EXPECT_THAT(messages, ElementsAre(msg_format(SM_3KPL_ERR, sm_msg_get(SM_DZERO), 3, "test (proc f(a)) ",
                                                 "return 2 + 1 ", "/ a")));
    // A module of procedures alone names the first of them too.
    run("proc f\nreturn 1 / 0");
    messages.clear();
    EXPECT_EQ(sm_kplcall("f"), -1);
    EXPECT_THAT(messages,
                ElementsAre(msg_format(SM_3KPL_ERR, sm_msg_get(SM_DZERO), 2, "test (proc f) ", "return 1 ", "/ 0")));

    run("\nxa_begin " + std::string(1700, 'x'));
    EXPECT_THAT(messages, ElementsAre(msg_format(SM_1KPL_ERR, sm_msg_get(SM_TPI_NOT_INST), 2, "test",
                                                 "xa_begin " + std::string(1580, 'x'))));

    run("dbms declare c connection for user 'me' password 'tiger'");
    EXPECT_THAT(messages, ElementsAre(testing::EndsWith("user 'me' password ****")));
}

TEST_F(StatementTest, Messages) {
    run(lines("vars n = 3 | msg emsg 'n is ' n '.' | msg d_msg 'at ' n"));
    EXPECT_THAT(messages, ElementsAre("n is 3."));
    EXPECT_THAT(terminal.status_line(), HasSubstr("at 3"));

    terminal.type("nnyn");
    EXPECT_EQ(run(lines("vars q = 'Go?', a | msg query q a | call note(a) | msg query q !a | call note(a) | "
                        "msg query 'Go?' | call note(1) | msg query 'Go?' | call note(2)")),
              "n y 1");
}

TEST_F(StatementTest, RetvarOutlivesItsScreen) {
    open_screen("");
    open_window("field = [{name = 'answer', line = 0, column = 0, length = 5}]");
    EXPECT_EQ(output_of(lines("retvar answer | kpl f | call sm_calc 0 0 'answer=answer' | retvar answer | "
                              "call sm_close_window | call sm_wcount | call note(1) | proc f | return 4")),
              "1");
    EXPECT_EQ(output_of(lines("vars r | retvar r | call f() | retvar | call note(r) | string proc f | return '007'")),
              "007");
}

TEST_F(StatementTest, DatabaseStatements) {
    static int prefix_answer;
    const ScopedValue database_manager(dbi_hook, [](DbiRequest request, int, void* text) {
        note(format_text("%d<%s>", request, static_cast<const char*>(text)).c_str());
        return request == DbiRequest::parse_prefix ? prefix_answer : request == DbiRequest::run_dbms ? 7 : 0;
    });
    const std::string source =
        lines("vars v = 1 | sql a :v \\/* '\\/*' */; | call note(f()) | proc f | dbms b | flush");
    prefix_answer = dbi_engine_unchanged;
    EXPECT_EQ(output_of(source), "4<a 1 /* '\\/*' */;> 1<a 1 /* '\\/*' */;> 4<b> 0<b> 7");
    prefix_answer = dbi_prefix_failed;
    EXPECT_EQ(output_of(lines("sql a | call note(1)")), "4<a>");
}

TEST_F(StatementTest, ReportStatements) {
    const ScopedValue report_writer(rw_event_hook, [](ReportEvent event, int value, void* text) {
        if (event == ReportEvent::run_report) note(static_cast<const char*>(text));
        return value + 10;
    });
    EXPECT_EQ(output_of(lines("vars r | retvar r | runreport sales | call note(r)")), "sales 11");
}

}  // namespace
}  // namespace kov::test
