#include "runtime/text.h"

#include <gmock/gmock.h>

#include <kov/characters.h>

#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/platform_hook.h"
#include "runtime/quoted_word.h"
#include "runtime/scope_guard.h"
#include "support/table_of_cases.h"

namespace kov {
namespace {

TEST(Text, ComparesWithoutCaseUpToALimit) {
    EXPECT_EQ(rt_compare_caseless("caf\xE9", "CAF\xC9"), 0);
    EXPECT_EQ(rt_compare_caseless("select", "SELF", 3), 0);
    EXPECT_EQ(rt_compare_caseless("a", "C"), -2);
    EXPECT_LT(rt_compare_caseless("ab", "abc"), 0);
    EXPECT_EQ(rt_name_compare("Orders", "ORDERS"), 0);
    rt_case_sensitive_names = true;
    const ScopeExit restore([] { rt_case_sensitive_names = false; });
    EXPECT_NE(rt_name_compare("Orders", "ORDERS"), 0);
}

TEST(Text, ClassifiesTheLowByteInTheAnsiCodePage) {
    EXPECT_TRUE(sm_isalpha(0xE4) && sm_islower(0xE4) && sm_isupper(0x100 + 'A'));
    EXPECT_EQ(sm_toupper(0xE4), 0xC4);
    EXPECT_TRUE(sm_ispunct(',') && !sm_ispunct(' ') && !sm_ispunct('7') && !sm_ispunct('\t'));
}

TEST(Text, ReadsIntegersWithoutOverflow) {
    EXPECT_EQ(leading_integer("  -12x"), -12);
    EXPECT_EQ(leading_integer("99999999999999999999999"), INT32_MAX);
    EXPECT_EQ(parse_integer(" +7 "), 7);
    for (const char* bad : {"", "7x", "+-7", "2147483648"}) EXPECT_FALSE(parse_integer(bad)) << bad;
}

TEST(Text, WalksAListAndKeepsTheLastFailure) {
    EXPECT_THAT(list_items("one | two;;three "), testing::ElementsAre("one", "two", "three"));
    EXPECT_EQ(rt_for_each_list_item("-1;-2;0", leading_integer), -2);
}

TEST(Format, FormatsLikePrintf) {
    EXPECT_EQ(format_text("%-4s|%4s|%.2s|%c", "a", std::string("b"), "cdef", 'g'), "a   |   b|cd|g");
    EXPECT_EQ(format_text("%03d %ld %X %x %*d", 7, -8, 255, -1, 3, 1), "007 -8 FF ffffffff   1");
    EXPECT_EQ(format_text("%.2f %g 100%%", 2.5, 3), "2.50 3 100%");
}

TEST(Format, SurvivesAFormatThatDoesNotMatchItsArguments) {
    EXPECT_EQ(format_text("%s and %d and %s", 5, "text"), "5 and text and ");
    EXPECT_EQ(format_text("%n%N%Mt%s%", "x"), "%n%N%Mtx%");
    EXPECT_LT(format_text("%2000000000d", 1).size(), 100000u);
}

TEST(Memory, AScratchTextOutlastsNineOthers) {
    const char* const first = scratch_text(std::string(300, 'a'));
    for (int i = 0; i < 9; ++i) scratch_text("other");
    EXPECT_EQ(first, std::string(255, 'a'));
}

TEST(Memory, MovesOverlappingBytesBothWays) {
    char text[] = "abcdef";
    mem_move(text, text + 2, 4);
    EXPECT_STREQ(text, "cdefef");
    mem_move(text + 1, text, 3);
    EXPECT_STREQ(text, "ccdeef");
    mem_move(nullptr, nullptr, 0);
}

TEST(FileName, Edits) {
    const struct {
        const char* name;
        NameEdit edit;
        const char* expected;
    } cases[] = {
        {"a.b\\c", NameEdit::default_extension, "a.b\\c.x"}, {"c.y", NameEdit::default_extension, "c.y"},
        {"d/c.y.z", NameEdit::replace_extension, "d/c.y.x"}, {"c.y", NameEdit::strip_extension, "c"},
        {"c:d\\e.f", NameEdit::directory_only, "c:d\\"},     {"c:e", NameEdit::directory_only, "c:"},
    };
    for (const auto& [name, edit, expected] : cases) EXPECT_EQ(qz_fname_edit(name, std::nullopt, ".x", edit), expected);
    EXPECT_EQ(qz_fname_edit("d\\c.y", "", "", NameEdit::none), "c.y");
    EXPECT_EQ(qz_fname_edit("d\\c.y", "e/", "", NameEdit::none), "e/c.y");
}

// As a command line quotes a word, where a backslash escapes a double quote alone, and as an invocation quotes a name,
// in single quotes, where it escapes either quote, a backtick or a colon.
// A current folder in the long form keeps its prefix in the names made from it; "." and ".." go as the system takes
// them, never above the drive or the share.
TEST(FileName, PathsInALongFormFolderKeepItsPrefix) {
    struct Case {
        const char* directory;
        const char* path;
        std::optional<std::string> full;
    };
    const Case cases[] = {
        {R"(\\?\unix\tmp\desk)", "kovl5w32.ini", R"(\\?\unix\tmp\desk\kovl5w32.ini)"},
        {R"(\\?\unix\tmp\desk\)", R"(screens\.\orders.scr)", R"(\\?\unix\tmp\desk\screens\orders.scr)"},
        {R"(\\?\unix\tmp\desk)", R"(..\other/x)", R"(\\?\unix\tmp\other\x)"},
        {R"(\\?\unix\tmp)", R"(..\..\..\x)", R"(\\?\unix\x)"},
        {R"(\\?\C:\deep\folder)", R"(\top\x)", R"(\\?\C:\top\x)"},
        {R"(\\?\C:\deep)", "..", R"(\\?\C:\)"},
        {R"(\\?\C:\deep)", R"(sub\)", R"(\\?\C:\deep\sub\)"},
        {R"(\\?\C:\deep)", ".", R"(\\?\C:\deep)"},
        {R"(\\?\UNC\server\share\a)", R"(..\..\b)", R"(\\?\UNC\server\share\b)"},
        {R"(\\?\UNC\server\share\a)", R"(\b)", R"(\\?\UNC\server\share\b)"},
        {R"(\\?\C:\deep)", R"(D:\x)", std::nullopt},
        {R"(\\?\C:\deep)", R"(\\server\share\x)", std::nullopt},
        {R"(\\?\C:\deep)", "", std::nullopt},
        {R"(C:\deep)", "x", std::nullopt},
        {R"(\\server\share)", "x", std::nullopt},
    };
    test::for_each_case(
        cases, [](const Case& row) { return std::string(row.directory) + " + " + row.path; },
        [](const Case& row) { EXPECT_EQ(full_path_in_long_form(row.directory, row.path), row.full); });
    EXPECT_TRUE(is_long_form(R"(\\?\UNC\server\share)"));
    EXPECT_FALSE(is_long_form(R"(\\.\pipe\x)"));
}

TEST(QuotedWord, ItsBackslashesReadAsTheyWere) {
    constexpr WordQuoting command_line{.quote = '"'};
    constexpr WordQuoting name{.quote = '\'', .escaped = "\"", .escapable = "`:"};
    const struct {
        std::string_view word;
        const WordQuoting& quoting;
        std::string_view quoted;
    } cases[] = {
        {"", command_line, R"("")"},
        {"two words", command_line, R"("two words")"},
        {R"(say "hi")", command_line, R"("say \"hi\"")"},
        {R"(it's c:\dir\file)", command_line, R"("it's c:\dir\file")"},
        {R"(a\"b)", command_line, R"("a\\\"b")"},
        {R"(a\\"b)", command_line, R"("a\\\\\"b")"},
        {R"(dir\)", command_line, R"("dir\\")"},
        {R"(dir\\)", command_line, R"("dir\\\\")"},
        {"", name, "''"},
        {R"(it's "it")", name, R"('it\'s \"it\"')"},
        {R"(c:\dir\file)", name, R"('c:\dir\file')"},
        {R"(a\'b)", name, R"('a\\\'b')"},
        {R"(a\"b)", name, R"('a\\\"b')"},
        {R"(a\:b)", name, R"('a\\:b')"},
        {R"(a\`b)", name, R"('a\\`b')"},
        {"a:b`c", name, "'a:b`c'"},
        {R"(dir\)", name, R"('dir\\')"},
    };
    for (const auto& [word, quoting, quoted] : cases) EXPECT_EQ(quoted_word(word, quoting), quoted) << word;
}

TEST(Commands, QuoteAFileNameThatNeedsIt) {
    EXPECT_EQ(command_for_file("print", "a.txt"), "print a.txt");
    EXPECT_EQ(command_for_file("print %s /q", "my file"), "print \"my file\" /q");
    EXPECT_EQ(command_for_file("print \"%s\"", "a&b"), "print \"a&b\"");
}

}  // namespace
}  // namespace kov
