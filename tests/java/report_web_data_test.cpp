// The web properties of screens and widgets as report output carries them.
#include <gmock/gmock.h>

#include <kov/properties.h>
#include <kov/web.h>

#include "java/web/web_properties.h"
#include "objects/label.h"
#include "objects/screen.h"
#include "rw/output/web_data.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

class ReportWebData : public SessionTest {
protected:
    ReportWebData() {
        web_props_register();
        web_info_hook_install();
    }
};

TEST_F(ReportWebData, WidgetsAndTheReportScreenGiveTheirWebProperties) {
    screen_rec& screen = open_screen(R"toml(
javascript = ["var a;", "var b;"]
head_markup = "<meta name=\"x\">"
on_load = "start()"
[[label]]
line = 1
column = 1
text = "Total"
link = "a.html"
prefix_markup = ["<b>", "<i>"]
suffix_markup = "</b>"
on_click = "c()"
on_mouse_over = "m()"
link_attributes = "target=_top"
javascript = ["f();", "g();"]

[[field]]
name = "plain"
line = 2
column = 1
length = 10
)toml");
    const std::unique_ptr<rw_web_data_rec> web = rw_web_data_widget({.widget = screen.labels.front().get()});
    ASSERT_NE(web, nullptr);
    EXPECT_THAT(web->properties, ElementsAre(Pair(PR_LINK, "a.html"), Pair(PR_PREFIX_MARKUP, "<b>\n<i>"),
                                             Pair(PR_SUFFIX_MARKUP, "</b>"), Pair(PR_ON_CLICK, "c()"),
                                             Pair(PR_ON_MOUSE_OVER, "m()"), Pair(PR_LINK_ATTRIBUTES, "target=_top")));
    EXPECT_THAT(web->scripts, ElementsAre("f();", "g();"));
    EXPECT_EQ(rw_web_data_widget({.widget = &field_named("plain"), .field_attribute = 0}), nullptr);

    const std::unique_ptr<rw_web_data_rec> page = rw_web_data_screen(screen);
    ASSERT_NE(page, nullptr);
    EXPECT_THAT(page->properties, ElementsAre(Pair(PR_HEAD_MARKUP, "<meta name=\"x\">"), Pair(PR_ON_LOAD, "start()")));
    EXPECT_THAT(page->scripts, ElementsAre("var a;", "var b;"));

    // They reach the metafile's stored form and come back.
    std::string stored;
    ASSERT_TRUE(rw_web_data_encode(*web, stored));
    const std::optional<rw_web_data_rec> back = rw_web_data_decode(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(*rw_web_property(&*back, PR_PREFIX_MARKUP), "<b>\n<i>");
    EXPECT_THAT(back->scripts, ElementsAre("f();", "g();"));
}

}  // namespace
}  // namespace kov::test
