#include "menus/splitters/splitter.h"

#include <kov/events.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "array_test.h"
#include "kpl/functions/registry.h"
#include "menus/splitters/panes.h"
#include "menus/splitters/splitter_file.h"
#include "menus/splitters/splitter_hook.h"
#include "menus/splitters/splitter_search.h"
#include "objects/ids.h"

namespace kov::test {
namespace {

using namespace std::string_view_literals;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

Texts left_screens;
int freed_splitters = 0;

// A splitter of one row; each content is a key of its pane, such as "screen = 'a'".
std::string splitter_source(const std::string& name, const Texts& contents) {
    std::string source = "[[splitter]]\nname = '" + name + "'\nrows = 1\ncolumns = " + std::to_string(contents.size());
    for (size_t column = 0; column < contents.size(); ++column) {
        source += "\n[[splitter.pane]]\nrow = 0\ncolumn = " + std::to_string(column) + "\nname = '" + name +
                  std::to_string(column) + "'\n" + contents[column];
    }
    return source + "\n";
}

Texts open_names() {
    Texts names;
    for (const screen_rec* screen = base_screen; screen; screen = screen->above) names.push_back(screen->name);
    return names;
}

class SplitterTest : public SessionTest {
protected:
    SplitterTest() {
        left_screens.clear();
        splitter_hook_install([](int event, int, void*) {
            freed_splitters += static_cast<SplitterEvent>(event) == SplitterEvent::freed;
            return 0;
        });
        install_functions(HookKind::screen, {hook_row(
                                                "leave", +[](char* name, int flags) {
                                                    if (!(flags & K_EXPOSE)) left_screens.emplace_back(name);
                                                    return 0;
                                                })});
        for (const char* name : {"a", "b", "c"}) define(name, "");
        open_screen("lines = 20\ncolumns = 70", "base");
    }

    static void define(const char* name, const std::string& splitters) {
        define_screen(name, "lines = 5\ncolumns = 20\nexit_function = 'leave'\n" + splitters);
    }

    static int open(const std::string& splitters) {
        define("split", splitters);
        freed_splitters = 0;
        return sm_r_window("split", 1, 1);
    }

    static pane_rec& pane(const char* name) { return *object_cast<pane_rec>(splitter_find_open(name)); }
};

TEST_F(SplitterTest, OpensAndClosesWithItsPanes) {
    ASSERT_EQ(open(splitter_source("top", {"screen = 'a'", "splitter = 'right'", "splitter = 'missing'"}) +
                   splitter_source("right", {"screen = 'b'", "screen = 'c'"})),
              0);
    EXPECT_THAT(open_names(), ElementsAre("base", "split", "c", "b", "a"));
    EXPECT_EQ(pane("right1").shown_screen->name, "c");
    EXPECT_EQ(pane("top2").nested, nullptr);

    sm_n_wselect("b");
    EXPECT_EQ(splitter_active_window(*pane("top0").owner)->name, "b");
    EXPECT_EQ(sm_close_window(), 0);
    EXPECT_THAT(open_names(), ElementsAre("base"));
    EXPECT_THAT(left_screens, UnorderedElementsAre("a", "b", "c", "split"));
    EXPECT_EQ(freed_splitters, 2);
}

TEST_F(SplitterTest, APaneMayHoldASplitScreen) {
    define("inner", splitter_source("in", {"screen = 'b'"}));
    ASSERT_EQ(open(splitter_source("top", {"screen = 'a'", "screen = 'inner'"})), 0);
    EXPECT_EQ(pane("top1").shown_screen->name, "inner");
    EXPECT_EQ(splitter_top_screen(*pane("in0").shown_screen).name, "split");

    sm_n_wselect("split");
    sm_close_window();
    EXPECT_THAT(open_names(), ElementsAre("base"));
    EXPECT_THAT(left_screens, ElementsAre("a", "b", "inner", "split"));
}

TEST_F(SplitterTest, TheLinkThatWouldCloseACycleStaysEmpty) {
    define("inner", splitter_source("in", {"screen = 'split'", "screen = 'inner'"}));
    ASSERT_EQ(open(splitter_source("top", {"splitter = 'other'", "screen = 'inner'"}) +
                   splitter_source("other", {"splitter = 'top'", "splitter = 'other'", "screen = 'split'"})),
              0);
    EXPECT_THAT(open_names(), ElementsAre("base", "split", "inner"));
    EXPECT_EQ(pane("other0").nested, nullptr);
}

TEST_F(SplitterTest, APanesScreenIsReplacedThroughItsProperty) {
    ASSERT_EQ(open(splitter_source("top", {"screen = 'a'", "screen = 'b'"})), 0);
    EXPECT_EQ(sm_prop_set_str(obj_id_of(pane("top1")), PR_FORM_NAME, "c"), 0);
    EXPECT_THAT(open_names(), UnorderedElementsAre("base", "split", "a", "c"));
    EXPECT_EQ(current_screen->name, "a");
    EXPECT_EQ(pane("top1").shown_screen->name, "c");

    const int splitter = obj_id_of(*splitter_find_open("top"));
    EXPECT_EQ(sm_prop_set_m_str(splitter, PR_PANE_WIDTH, 2, "12.50"), 0);
    EXPECT_STREQ(sm_prop_get_m_str(splitter, PR_PANE_WIDTH, 2), "12.50");
    EXPECT_EQ(sm_prop_set_m_str(splitter, PR_PANE_HEIGHT, 2, "3"), PR_E_INDEX);
}

TEST_F(SplitterTest, ReadsBlocksAndRefusesPanesOutsideTheirSplitter) {
    screen_rec& screen = *current_screen;
    EXPECT_EQ(splitter_read_block(screen, 1, "\0\0\0"sv), -1);
    ASSERT_EQ(splitter_read_block(screen, 2, "\2\1\4\1s\0\0"sv), 0);
    ASSERT_EQ(splitter_read_block(screen, 1, "\1\0\4\1p\0\5t\0a\0\0"sv), 0);
    EXPECT_EQ(pane("p").row, 1);
    EXPECT_EQ(pane_content_name(pane("p"), ObjectKind::screen), "a");
    EXPECT_EQ(splitter_read_block(screen, 1, "\0\1\0"sv), -1);
    EXPECT_EQ(splitter_read_block(screen, 2, "\0\1\0"sv), -1);
    EXPECT_EQ(splitter_read_block(screen, 2, "\1"sv), -1);
}

TEST_F(SplitterTest, WithoutTheHookASplitScreenIsRefused) {
    define("split", splitter_source("top", {"screen = 'a'"}));
    splitter_hook_install(nullptr);
    EXPECT_LT(sm_r_window("split", 1, 1), 0);
    EXPECT_THAT(open_names(), ElementsAre("base"));
}

}  // namespace
}  // namespace kov::test
