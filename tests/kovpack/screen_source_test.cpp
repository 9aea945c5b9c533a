#include <gmock/gmock.h>

#include <kov/fields.h>
#include <kov/kpl.h>

#include "kovpack/source.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

TEST(ScreenSourceTest, TheOrderOfTablesAndKeysDoesNotMatter) {
    EXPECT_EQ(
        compile_screen(
            R"(field = [{name = "a", line = 1, length = 3, status_line_text = "x", help_screen = "h"}, {name = "b"}])"),
        compile_screen(
            R"(field = [{name = "b"}, {help_screen = "h", status_line_text = "x", length = 3, line = 1, name = "a"}])"));
}

TEST(ScreenSourceTest, ErrorsGiveTheLineAndTheOffendingName) {
    const std::pair<const char*, const char*> cases[] = {
        {"colour = 1", "colour"},
        {"field = [{type = 'knob'}]", "knob"},
        {"field = [{keystroke_filter = 'PV_DIGITS'}]", "PV_DIGITS"},
        {"field = [{frozen_columns = 1}]", "frozen_columns"},
        {"field = [{length = 2, text = 'long'}]", "long"},
        {"field = [{name = 'twin'}, {name = 'twin'}]", "twin"},
        {"group = [{members = ['nobody']}]", "nobody"},
        {"group = [{members = ['both']}, {members = ['both']}]\nfield = [{name = 'both'}]", "both"},
        {"table_view = [{name = 'view', members = ['absent']}]", "absent"},
        {"field = [{name = 'plain', card = 'plain'}]", "plain"},
        {"keys = {NOKEY = '^f'}", "NOKEY"},
    };
    for (const auto& [line, name] : cases) {
        EXPECT_THAT([&] { compile_screen("title = 'Broken'\n" + std::string(line)); },
                    testing::ThrowsMessage<pack::PackError>(
                        testing::AllOf(testing::StartsWith("screen.toml:2:"), testing::HasSubstr(name))));
    }
}

TEST_F(SessionTest, ACompiledScreenFitsItsWidgetsAndRunsItsModule) {
    const screen_rec& screen = open_form(R"(
        border = true
        kpl = '''
        word = "entered"
        '''
        field = [{name = "word", line = 2, column = 3, length = 8, attribute = "RED|HILIGHT"}]
    )");
    EXPECT_EQ(screen.lines, 4);
    EXPECT_EQ(screen.columns, 12);
    EXPECT_EQ(field_named("word").first().file_attribute, RED | HILIGHT);
    EXPECT_STREQ(sm_n_fptr("word"), "entered");
}

}  // namespace
}  // namespace kov::test
