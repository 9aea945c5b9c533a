#include <kov/events.h>
#include <kov/system.h>

#include "fields/globals.h"
#include "kpl/functions/argument_mask.h"
#include "kpl/functions/dispatcher.h"
#include "kpl/kpl_test.h"

namespace kov::test {
namespace {

class FunctionTest : public KplTest {
protected:
    FunctionTest() {
        install_kpl_functions({
            kpl_function("pair(i,s)", pair),
            kpl_function("silent(i,s)", pair, FunctionFlag::no_result),
            hook_row("backwards(s,i)", pair, 0, {FunctionFlag::prototyped, FunctionFlag::reversed}),
            hook_row("broken(i,d)", pair, 0, FunctionFlag::prototyped),
            kpl_function(
                "half(i)", +[](int number) { return number / 2.0; }),
            kpl_function(
                "same(s)", +[](const char* text) { return text; }),
            kpl_raw_text_function("raw", note),
        });
    }

    static int pair(int number, const char* text) {
        note(std::to_string(number).c_str());
        note(text);
        return number;
    }
    static int field_function(int field, const char* text, int occurrence, int flags) {
        note(format_text("%d,%s,%d,%d", field, text, occurrence, flags).c_str());
        return 3;
    }

    static std::string hooked(std::string_view text, HookCall call = HookCall::control()) {
        notes.clear();
        const int result = run_hook(text, std::move(call));
        return format_text("%s=%d", notes, result);
    }
};

TEST(Prototypes, CompileToMasks) {
    const std::pair<const char*, int> cases[] = {
        {"f", 0},        {"f()", 1},   {"f(i,s,i)", 0x0A},       {"f( int, char* )", 0x06},
        {"f(i,d)", 255}, {"f(i", 255}, {"f(s,s,s,s,s,s)", 0x7F}, {"f(i,i,i,i,i,i,i)", 255},
    };
    for (const auto& [name, mask] : cases) EXPECT_EQ(kpl_compile_prototype(name), mask) << name;
}

// A function of the run-time that runs out of memory answers -1, or an empty text, and the procedure goes on.
TEST_F(FunctionTest, FunctionThatRunsOutOfMemoryFails) {
    install_kpl_functions({
        kpl_function(
            "greedy(i)", +[](int) -> int { throw std::bad_alloc(); }),
        kpl_function(
            "greedy_text(s)", +[](const char*) -> const char* { throw std::bad_alloc(); }),
    });
    EXPECT_EQ(run("call note(greedy(1))\ncall note(\"[\" ## greedy_text(\"a\") ## \"]\")\ncall note(\"on\")"),
              "-1 [] on");
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(sm_msg_get(SM_MALLOC)),
                                               testing::HasSubstr(sm_msg_get(SM_MALLOC))));
}

TEST_F(FunctionTest, ListsAreAppendedQueriedAndCleared) {
    const installed_function_rec rows[] = {hook_row("zeta", field_function),
                                           hook_row("alpha", field_function, 0, FunctionFlag::not_in_test_mode)};
    int count = 2;
    ASSERT_NE(sm_install(KOV_HOOK_GRID, rows, &count), nullptr);
    EXPECT_FALSE(kpl_find_installed(HookKind::grid, "zeta 1").is_kpl());
    EXPECT_FALSE(kpl_find_installed(HookKind::grid, "pair(1)").is_kpl());
    EXPECT_TRUE(kpl_find_installed(HookKind::grid, "zet").is_kpl());
    EXPECT_TRUE(kpl_find_installed(HookKind::source_control, "pair").is_kpl());

    sm_install(KOV_HOOK_GRID, nullptr, nullptr);
    count = KOV_INSTALL_QUERY;
    EXPECT_STREQ(sm_install(KOV_HOOK_GRID, nullptr, &count)->name, "alpha");
    EXPECT_EQ(count, 1);
    for (const int kind : {0, 10, 11, 107}) EXPECT_EQ(sm_install(kind, rows, &count), nullptr);

    EXPECT_NE(kpl_find_int_function("sm_fio_close"), nullptr);
    EXPECT_EQ(kpl_find_int_function("half"), nullptr);
}

TEST_F(FunctionTest, SingleHooksAreReplacedAndRemoved) {
    const installed_function_rec row = hook_row(
        "keys", +[](int key) { return key + 1; });
    int count = 1;
    EXPECT_EQ(sm_install(KOV_HOOK_KEY_CHANGE, &row, &count), nullptr);
    EXPECT_EQ(count, 0);
    count = KOV_INSTALL_QUERY;
    EXPECT_EQ(sm_install(KOV_HOOK_KEY_CHANGE, nullptr, &count)->function, row.function);
    EXPECT_EQ(run_single_hook(HookCall::simple(HookKind::key_change, 'a')), 'b');

    const installed_function_rec nothing{};
    EXPECT_STREQ(sm_install(KOV_HOOK_KEY_CHANGE, &nothing, nullptr)->name, "keys");
    EXPECT_EQ(run_single_hook(HookCall::simple(HookKind::key_change, 'a')), std::nullopt);
}

TEST_F(FunctionTest, ScrollMethodThatFailsItsTestIsDisabled) {
    install_functions(HookKind::scroll_method, {hook_row(
                                                   "lazy", +[](void*, int) { return 0; })});
    install_functions(HookKind::scroll_method, {hook_row(
                                                   "keen", +[](void*, int) { return 1; })});
    EXPECT_THAT(messages, testing::ElementsAre(msg_format(SM_INSTSCROLL, "lazy")));
    EXPECT_EQ(find_installed_row(HookKind::scroll_method, "lazy")->function, nullptr);
}

TEST_F(FunctionTest, HookTextsGiveArguments) {
    run("global x = 5");
    const std::pair<const char*, const char*> cases[] = {
        {"pair 12 'a b'", "12 a b=12"},   {"pair 0x10, :x", "16 5=16"},   {"pair(3+4, 'x' ## x)", "7 x5=7"},
        {"pair(1, @NULL)", "1 (null)=1"}, {"pair(nothing, 1/0)", "0 =0"}, {"pair", "0 =0"},
        {"silent 4 a", "4 a=0"},          {"backwards a 1", "1 a=1"},     {"broken 1 2", "=0"},
        {"raw (a, :x)", "raw (a, 5)=0"},  {"nop pair 1 a", "=0"},         {"", "=0"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(hooked(text), expected) << text;
}

TEST_F(FunctionTest, ExpressionsGiveArguments) {
    EXPECT_EQ(output_of("vars n = '1,200', r\ncall pair(n, 1.5, 'dropped')\ncall pair(-2.9)\ncall pair(1, @NULL)\n"
                        "call note(half(5) + same('2'))\nretvar r\ncall half 3\ncall note(r)\ncall raw(1, n)\n"
                        "call note(sm_skplcall('s'))\nstring proc s\nreturn 'owned'"),
              "1200 1.5 -2  1 (null) 4.5 1.5 raw(1, n) owned");
    run("call broken(1)");
    EXPECT_THAT(messages, reports(SM_SYNTAX));
}

// A call site remembers what its name came to only until the installed functions change.
TEST_F(FunctionTest, CallSiteSeesAFunctionInstalledAfterItsFirstCalls) {
    install_kpl_functions({kpl_function(
        "install_twice()", +[] {
            install_kpl_functions({kpl_function(
                "twice(i)", +[](int number) { return number * 10; })});
            return 0;
        })});
    EXPECT_EQ(output_of("vars i\nfor i = 1 while i < 4\n{\ncall note(twice(i))\nif i = 2\ncall install_twice()\n}\n"
                        "proc twice(n)\nreturn n * 2"),
              "2 4 30");
}

TEST_F(FunctionTest, StandardArguments) {
    install_functions(HookKind::field, {hook_row("check", field_function, 0, FunctionFlag::not_in_test_mode),
                                        hook_row("gone", static_cast<int (*)()>(nullptr))});
    run("proc check\nparms a b c d\ncall note(a ## b ## c ## d)\nreturn 8\nproc relay\natch check");
    const HookCall field = HookCall::field(2, "text", 5, K_ENTRY);
    EXPECT_EQ(hooked("check", field), "2,text,5,128=3");
    EXPECT_EQ(hooked("kpl check", field), "2text5128=8");
    EXPECT_EQ(hooked("kpl check own words", field), "ownwords=8");
    EXPECT_EQ(hooked("relay", field), "2,text,5,128=0");
    EXPECT_EQ(hooked("check", HookCall::screen("orders", K_EXIT)), "orders16=8");
    EXPECT_EQ(hooked("check", HookCall::tab_card(1, 2, K_EXIT, 77)), "7716=8");
    EXPECT_EQ(hooked("check"), "=8");

    // A row that names a KPL procedure runs it under its whole name.
    install_functions(HookKind::group, {installed_function_rec{"check", nullptr, KOV_LANGUAGE_KPL, 0, 0, 0}});
    EXPECT_EQ(hooked("check", HookCall::group("orders", K_EXIT)), "orders16=8");
    EXPECT_THAT(messages, testing::IsEmpty());

    EXPECT_EQ(hooked("gone", field), "=0");
    EXPECT_EQ(hooked("nothing", field), "=-1");
    EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_NOFUNC) + std::string(" (gone)"),
                                               testing::StartsWith(sm_msg_get(SM_NOFILE))));
    editor_test_mode = 1;
    EXPECT_EQ(hooked("check", field), "=0");
}

TEST_F(FunctionTest, FunctionsOfSharedLibraries) {
#ifdef _WIN32
    const std::string library = "KERNEL32", length = "lstrlenA";
#else
    const std::string library = "libc.so.6", length = "strlen";
#endif
    ASSERT_EQ(sm_slib_load(library.c_str()), 0);
    EXPECT_EQ(output_of("vars i, total = 0\ncall note(sm_slib_install('" + length + "(s)', 1, 0))\n" +
                        "for i = 1 while i <= 10000\ntotal = total + " + length + "(i)\ncall note(total)"),
              "0 38894");
    EXPECT_EQ(sm_slib_install("no_such_entry()", KOV_SLIB_AS_WRITTEN, KOV_SLIB_INTEGER), -1);
    EXPECT_EQ(sm_slib_install(length.c_str(), KOV_SLIB_AS_WRITTEN, KOV_SLIB_INTEGER), -2);
    EXPECT_EQ(sm_slib_install("f()", 2, KOV_SLIB_INTEGER), -2);
    EXPECT_EQ(sm_slib_install("f()", KOV_SLIB_REVERSED, 5), -2);
}

}  // namespace
}  // namespace kov::test
