#include <kov/dialogue.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/library.h>
#include <kov/screens.h>

#include "kovpack/command_line.h"
#include "kpl/calls.h"
#include "kpl/kpl_test.h"
#include "kpl/object_modules.h"
#include "runtime/memory.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using ModuleTest = KplTest;

const std::string program = R"(vars total = 0, i
include helpers
for i = 1 while i <= 5 \
    step 2
{
    switch i  // one case for each turn
    case 1
        call note(greeting)
    case 3
        total = total + factorial(i)
    default
        call note(total ## "/" ## half(factorial(i) + 1))
}

proc factorial(n)
if n <= 1
    return 1
return n * factorial(n - 1)
)";
constexpr const char* helpers = "vars greeting = 'a:: b'\ndouble proc half(x)\nreturn x / 2\n";
constexpr const char* program_output = "a: b 6/60.5";

TEST_F(ModuleTest, RunsAlikeFromSourceLibraryAndScreen) {
    directory.write("program", program);
    directory.write("helpers", helpers);
    EXPECT_EQ(sm_kplcall("program"), 0);
    EXPECT_EQ(std::exchange(notes, ""), program_output);

    const std::string command[] = {"library", "app.lib", "--kpl", "program", "helpers"};
    ASSERT_EQ(pack::run_command_line(command).errors, "");
    remove_file("program");
    remove_file("helpers");
    ASSERT_GE(sm_l_open("app.lib"), 0);
    EXPECT_EQ(sm_kplcall("program"), 0);
    EXPECT_EQ(std::exchange(notes, ""), program_output);

    screen_rec& screen = open_screen("kpl = '''\n" + program + "'''");
    EXPECT_TRUE(screen.items.has(ItemCode::kpl_statement_index));
    EXPECT_EQ(std::exchange(notes, ""), program_output);

    scr_item_set(screen.items, ItemCode::kpl_procedure_index, std::nullopt);
    kpl_run_screen_module(screen);
    EXPECT_EQ(notes, program_output);
    EXPECT_EQ(sm_kplcall("factorial 4"), 24);
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_F(ModuleTest, ResultTypes) {
    run("proc i\nreturn 5\ndouble proc d\nreturn 2.5\nstring proc s\nreturn 1 + 1");
    EXPECT_EQ(sm_kplcall("i"), 5);
    EXPECT_EQ(sm_kplcall("d"), 0);
    EXPECT_EQ(sm_dkplcall("d"), 2.5);
    EXPECT_EQ(sm_dkplcall("i"), 5);
    EXPECT_STREQ(OwnedBlock<char>(sm_skplcall("s")).get(), "2");
    EXPECT_EQ(sm_skplcall("i"), nullptr);
    EXPECT_THAT(messages, testing::IsEmpty());

    EXPECT_EQ(sm_kplcall("s"), -1);
    EXPECT_EQ(sm_dkplcall("nothing"), -1.0);
    EXPECT_EQ(kpl_call_named_function("nothing", CallOption::quiet).error, SM_NOFILE);
    EXPECT_THAT(messages, ElementsAre(sm_msg_get(SM_MISMATCH) + std::string(" (s) "),
                                      sm_msg_get(SM_NOFILE) + std::string(" (nothing) ")));
}

TEST_F(ModuleTest, Arguments) {
    run("global x = 7\nproc words\nparms a[21]\ncall note(a[1] ## '|' ## a[2] ## '|' ## a[3] ## a[20] ## a[21])\n"
        "proc values(a, b, c)\ncall note(a ## '|' ## b ## '|' ## c)");
    std::string many;
    for (int i = 1; i <= 21; ++i) many += std::to_string(i) + (i < 21 ? "," : "");
    const std::pair<std::string, std::string> cases[] = {
        {R"(words 'a b' "q\"" :x)", "a b|q\"|7"},
        {"words(1+2,,x) rest", "1+2||x"},
        {"words " + many, "1|2|320"},
        {"values(1+2, , x)", "3||7"},
        {"values 1+2, x", "3|7|"},
        {"values()", "||"},
    };
    for (const auto& [call, expected] : cases) {
        EXPECT_EQ(sm_kplcall(call.c_str()), 0) << call;
        EXPECT_EQ(std::exchange(notes, ""), expected);
    }
    const std::pair<std::string, int> failures[] = {
        {"words 'open", SM_QUOTE},     {"words " + std::string(2048, 'x'), SM_EOL},
        {"values(1", SM_MISSPARENS},   {"values(1) 2", SM_EXCESS},
        {"values " + many, SM_EXCESS}, {" ", SM_NONAME},
    };
    for (const auto& [call, error] : failures) EXPECT_EQ(kpl_call_text_value(call).error, error) << call;

    EXPECT_EQ(run("call note(f(" + many + "))\nproc f(a)\nreturn a"), "");
    EXPECT_THAT(messages, reports(SM_EOL));
}

TEST_F(ModuleTest, NearestProcedureWins) {
    directory.write("who", "call note file");
    directory.write("only_procs", "proc first\nvars calls\ncalls = calls + 1\nreturn calls");
    sm_kplcall("who");
    sm_d_kplpublic("proc who\ncall note older\nproc ask\ncall who\ncall sm_kplcall('who')", 0, "older");
    sm_d_kplpublic("proc who\ncall note newer", 0, "newer");
    sm_kplcall("who");
    open_screen("kpl = '''proc who\ncall note screen'''");
    sm_kplcall("ask");
    EXPECT_EQ(notes, "file newer older screen");

    EXPECT_EQ(sm_kplcall("only_procs"), 0);
    ASSERT_EQ(sm_kplload("only_procs"), 0);
    remove_file("only_procs");
    EXPECT_EQ(sm_kplcall("only_procs") + sm_kplcall("only_procs"), 2);
    EXPECT_EQ(sm_kplcall("first"), -1);
}

// Calls within one module, where names share a start, one is given twice and one lives in another module.
TEST_F(ModuleTest, CallsWithinAModuleFindEachName) {
    sm_d_kplpublic("proc elsewhere\nreturn 9", 0, "other");
    run("proc a(x)\nreturn 1\nproc ab(x)\nreturn 2\nproc a(x)\nreturn 3\n"
        "proc mix\nreturn a(0) * 1000 + ab(0) * 100 + a(0) * 10 + elsewhere(0) + (ab(0) - a(0) - 1) * 10000");
    EXPECT_EQ(sm_kplcall("mix"), 1219);
    EXPECT_EQ(sm_kplcall("a"), 1);
    EXPECT_THAT(messages, testing::IsEmpty());
}

// A call keeps the answer that its name is no field, group, global or entry only while none of them changes.
TEST_F(ModuleTest, CalledNameSeesFieldsAndGlobalsThatComeAndGo) {
    run("proc f(a, b)\nreturn a + b\nproc show\ncall note(f(2, 1))\nproc make\nglobal f = 'pqr'");
    open_screen("");
    sm_kplcall("show");
    open_window(R"(field = [{name = "f", line = 0, column = 0, length = 5}])", "w");
    sm_n_putfield("f", "xyz");
    sm_kplcall("show");
    sm_close_window();
    sm_kplcall("show");
    open_window(R"(field = [{name = "m", line = 0, column = 0, length = 1}]
                   group = [{name = "f", members = ["m"]}])",
                "g");
    sm_kplcall("show");
    sm_close_window();
    sm_kplcall("show");
    sm_kplcall("make");
    sm_kplcall("show");
    EXPECT_EQ(notes, "3 y 3  3 q");
}

TEST_F(ModuleTest, GlobalsEndWithTheScreenManager) {
    run("global f = 'p'");
    sm_jresetcrt();
    sm_jinitcrt("");
    EXPECT_EQ(output_of("call note(f())\nproc f\nreturn 3"), "3");
}

TEST_F(ModuleTest, RunningModuleOutlivesItsUnloadingAndItsScreen) {
    run("vars v = 1\nproc f\nunload test\nreturn sm_kplcall('g') + v\nproc g\nreturn 2");
    EXPECT_EQ(sm_kplcall("f"), 3);
    EXPECT_EQ(sm_kplcall("g"), -1);

    open_screen("");
    open_window("kpl = '''parms name, flags\nvars v = name ## flags\nproc f\ncall sm_close_window()\ncall note(v)'''",
                "w");
    sm_kplcall("f");
    EXPECT_EQ(notes, "w128");
}

TEST_F(ModuleTest, FieldModuleAndModuleFromAnArray) {
    open_screen(R"(field = [{name = "code", line = 0, column = 0, length = 20, elements = 2, kpl = '''
parms number, text, occurrence
call note(number ## text ## occurrence ## code)
return 9''', text = ["proc f", "return 6"]}])");
    EXPECT_EQ(kpl_run_item_module(field_named("code"), 2, "/", 2, K_EXIT), 9);
    EXPECT_EQ(notes, "2/2return 6");
    ASSERT_EQ(sm_n_kplpublic("code", "typed"), 0);
    EXPECT_EQ(sm_kplcall("f"), 6);
    EXPECT_EQ(sm_n_kplpublic("nothing", "other"), -1);
}

TEST_F(ModuleTest, IncludesNestEightDeep) {
    for (int i = 0; i < 9; ++i) directory.write(format_text("m%d", i), format_text("include m%d", i + 1));
    directory.write("m9", "return 9");
    EXPECT_EQ(sm_kplcall("m1"), 9);
    EXPECT_EQ(sm_kplcall("m0"), -1);
    EXPECT_THAT(messages, ElementsAre("Exceeds allowable stack depth. File: m8 line: 1 include m9", HasSubstr("(m9)")));
}

TEST_F(ModuleTest, CompileErrorIsShownOnce) {
    directory.write("bad", "flush\nx + 1");
    EXPECT_EQ(sm_kplpublic("bad"), -1);
    EXPECT_THAT(messages, ElementsAre(msg_format(SM_1KPL_ERR, sm_msg_get(SM_EQUALS), 2, "bad", "x + 1")));
}

TEST_F(ModuleTest, EndlessRecursionEndsInAnError) {
    for (const char* call : {"call f", "return f()", "return sm_kplcall('g')\nproc g\ncall f",
                             "vars n = 1\nif n > 0\nn = n + 1\nreturn f()"}) {
        EXPECT_EQ(run("call f\ncall note(1)\nproc f\n" + std::string(call)), "1");
        EXPECT_THAT(messages, testing::AnyOf(testing::IsEmpty(), reports(SM_TOO_DEEP)));
    }
    EXPECT_EQ(output_of("call note(sum(900))\nproc sum(n)\nif n = 0\nreturn 0\nreturn n + sum(n - 1)"), "405450");
}

}  // namespace
}  // namespace kov::test
