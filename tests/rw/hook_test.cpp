#include <kov/screens.h>

#include "objects/colors.h"
#include "objects/field.h"
#include "runtime/scope_guard.h"
#include "rw/layout/widget_settings.h"
#include "rw/report_fixture.h"
#include "rw/screens/screen_services.h"
#include "rw/structure/node.h"
#include "screen/windows/extension_hooks.h"

namespace kov::test {
namespace {

class HookTest : public ReportTest {};

TEST_F(HookTest, TheReportHookAnswersForReportScreensAndNodes) {
    define_report("hooked", R"toml(
[[field]]
name = "f"
line = 0
column = 0
length = 4
[[label]]
line = 1
column = 0
text = "x"
[[report]]
name = "r"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "a"}, {kpl_call = "k()"}]
)toml");
    ASSERT_EQ(sm_r_window("hooked", 0, 0), 0);
    screen_rec& screen = *current_screen;
    EXPECT_EQ(call_report_hook(ReportEvent::is_report_screen, 0, &screen), 1);
    EXPECT_EQ(call_report_hook(ReportEvent::is_report_screen, 0, nullptr), 0);
    object_rec& label = *screen.labels.front();
    EXPECT_EQ(call_report_hook(ReportEvent::scheme_class, static_cast<int>(SchemeClass::label), &label),
              static_cast<int>(SchemeClass::report_label));
    EXPECT_EQ(call_report_hook(ReportEvent::scheme_class, static_cast<int>(SchemeClass::grid), &label),
              static_cast<int>(SchemeClass::grid));
    field_rec& field = *screen.fields.front();
    EXPECT_EQ(call_report_hook(ReportEvent::is_multiline, 0, &field), 0);
    field.widget_kind = WidgetKind::dynamic_label;
    EXPECT_EQ(call_report_hook(ReportEvent::is_multiline, 0, &field), 1);
    EXPECT_EQ(call_report_hook(ReportEvent::dialogue_started), 0);
    EXPECT_EQ(call_report_hook(ReportEvent::screen_saving, 0, &screen), 0);

    rw_node_rec* report = rw_structure_of(&screen)->root.get();
    rw_node_rec* instance = report->formats->details.get();
    EXPECT_EQ(call_report_hook(ReportEvent::node_has_items, 0, report), 1);
    EXPECT_EQ(call_report_hook(ReportEvent::node_has_items, 0, instance), 0);
    EXPECT_EQ(call_report_hook(ReportEvent::node_has_items, 0, instance->prints.get()), 1);
    EXPECT_EQ(call_report_hook(ReportEvent::node_has_items, 0, instance->prints->next.get()), 0);
    EXPECT_EQ(call_report_hook(ReportEvent::node_xml_changed, 0, report), 0);
    NodeSearch search{"r", &screen};
    call_report_hook(ReportEvent::find_node, 0, &search);
    EXPECT_EQ(search.result, report);
    int nodes = 0;
    const ObjectVisitor count = [&nodes](object_rec&) { return ++nodes, 0; };
    NodeWalk walk{&screen, &count};
    call_report_hook(ReportEvent::walk_nodes, 0, &walk);
    EXPECT_EQ(nodes, 5);
    EXPECT_EQ(call_report_hook(ReportEvent::delete_node, 0, instance->prints.get()), 0);
    EXPECT_EQ(instance->prints->action(), Action::kpl_call);
    sm_close_screen();
}

TEST_F(HookTest, WidgetSettingsReadByteForByte) {
    label_rec label;
    EXPECT_EQ(rw_widget_settings_of(label), rw_widget_settings{});
    label.items.append(ItemCode::report, std::string("\x00\x01", 2));
    EXPECT_EQ(rw_widget_settings_of(label), rw_widget_settings{});
    const rw_widget_settings total{
        .placement = 2, .value = ReportValue::total, .context = 1, .value_source = "amount", .initialize_in = "g"};
    ASSERT_TRUE(rw_widget_settings_store(label, total));
    // The item, then the end of the list.
    EXPECT_EQ(scr_item_list(label.items), std::string("\x12\x3D\x00\x02\x00\x04\x00\x01"
                                                      "amount\0g\0\0\0",
                                                      19));
    EXPECT_EQ(rw_widget_settings_of(label), total);
    EXPECT_FALSE(rw_widget_settings_store(label, {.value_source = std::string(250, 'x')}));
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

using testing::Contains;
using testing::IsEmpty;

std::vector<std::string> heard;
int hearing(DatabaseEvent event, int, int, int, const void* data) {
    if (event == DatabaseEvent::screen_event && data) heard.emplace_back(static_cast<const char*>(data));
    return 0;
}

// Screens that only serve the report writer, such as the progress window and included report files, open and close
// without the transaction manager hearing of them; the others tell it as any screen does.
TEST_F(HookTest, ScreensOpenedWithoutTheTransactionManagerAreNotAnnounced) {
    define_report("plain", R"toml(
[[label]]
text = "plain"
[[report]]
name = "r"
)toml");
    heard.clear();
    const ScopedValue listening(database_hook, hearing);
    ASSERT_EQ(rw_screen_open("plain", rw_open_flag::without_tm), 0);
    rw_screen_close(rw_open_flag::without_tm);
    EXPECT_THAT(heard, IsEmpty());
    EXPECT_EQ(database_hook, hearing);
    ASSERT_EQ(rw_screen_open("plain", 0), 0);
    rw_screen_close(0);
    EXPECT_THAT(heard, Contains("plain"));
}

// A screen held in memory opens as a hidden window like one read by name; bytes that are no screen open nothing.
TEST_F(HookTest, AScreenHeldInMemoryOpensAsAWindow) {
    const std::string image = compile_screen(R"toml(
[[label]]
text = "kept"
)toml");
    const screen_rec* before = current_screen;
    ASSERT_EQ(rw_screen_open(image, rw_open_flag::from_memory | rw_open_flag::without_tm), 0);
    ASSERT_NE(current_screen, before);
    EXPECT_EQ(current_screen->labels.size(), 1U);
    EXPECT_TRUE(current_screen->flags.has(ScreenFlag::window_hidden));
    rw_screen_close(rw_open_flag::without_tm);
    EXPECT_EQ(current_screen, before);
    EXPECT_NE(rw_screen_open(image.substr(0, 9), rw_open_flag::from_memory), 0);
    EXPECT_EQ(current_screen, before);
}

}  // namespace
}  // namespace kov::test
