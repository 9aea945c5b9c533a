#include <gtest/gtest.h>

#include <memory>

#include <kov/properties.h>
#include <kov/screens.h>

#include "objects/application.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

TEST_F(SessionTest, AScreenWithoutFieldsRefusesEveryFieldNumber) {
    open_screen("lines = 4\ncolumns = 10\n");
    define_screen("empty", "lines = 3\ncolumns = 8\n");
    ASSERT_EQ(sm_r_window("empty", 1, 1), 0);
    const screen_rec& screen = *current_screen;
    EXPECT_EQ(screen.field_count(), 0);
    for (const int number : {-1, 0, 1}) {
        EXPECT_EQ(screen.element(number), nullptr);
        EXPECT_EQ(screen.field(number), nullptr);
    }
    EXPECT_EQ(sm_prop_id_widget_num(PR_CURRENT_SCREEN, 1), PR_E_OBJECT);
    EXPECT_EQ(screen.owner, &screen);
}

TEST(ObjectIds, ARegisteredObjectKeepsItsIdAndTheIdDiesWithIt) {
    auto external = std::make_unique<object_rec>(ObjectKind::external_object);
    const ObjectId id = obj_id_register(*external);
    EXPECT_GT(id, 0);
    EXPECT_EQ(obj_id_register(*external), id);
    EXPECT_EQ(obj_id_of(*external), id);
    EXPECT_EQ(obj_from_id(id), external.get());
    external.reset();
    EXPECT_EQ(obj_from_id(id), nullptr);
    EXPECT_EQ(obj_id_register(application()), PR_APPLICATION);
}

TEST_F(SessionTest, HandlesAreNeverReusedAndOnlyFirstElementsStandForTheirFields) {
    constexpr std::string_view window = R"(
lines = 4
columns = 20
field = [{name = "array", line = 0, column = 0, length = 4, elements = 3}, {name = "single", line = 3, column = 0, length = 2}]
)";
    open_screen("lines = 10\ncolumns = 40\n");
    define_screen("window", window);
    std::vector<ScreenHandle> handles{current_screen->handle};
    for (int time = 0; time < 2; ++time) {
        ASSERT_EQ(sm_r_window("window", 1, 1), 0);
        handles.push_back(current_screen->handle);
        if (time == 0) {
            ASSERT_EQ(sm_close_window(), 0);
        }
    }
    EXPECT_LT(handles[0], handles[1]);
    EXPECT_LT(handles[1], handles[2]);
    EXPECT_EQ(find_screen(handles[1]), nullptr);

    const screen_rec& screen = *current_screen;
    ASSERT_EQ(screen.field_count(), 4);
    int fields = 0;
    for (int number = 1; number <= screen.field_count(); ++number) {
        const element_rec& element = *screen.element(number);
        EXPECT_EQ(element.field_number, number);
        fields += element.is_first();
    }
    EXPECT_EQ(fields, 2);
    EXPECT_EQ(screen.field(2), screen.field(3));
}

// find_screen keeps its answers while the stack stays as it is. Whatever changes a link of the stack, by the stack's
// own functions or otherwise, changes them: it never gives a screen that left the walk, nor misses one that came in.
TEST_F(SessionTest, FindScreenAnswersAsTheStackStandsWhateverChangedItsLinks) {
    open_screen("lines = 10\ncolumns = 40\n");
    define_screen("window", "lines = 3\ncolumns = 8\n");
    ASSERT_EQ(sm_r_window("window", 1, 1), 0);
    screen_rec& base = *base_screen;
    screen_rec& window = *stack_top;
    ASSERT_EQ(find_screen(window.handle), &window);
    ASSERT_EQ(find_screen(base.handle), &base);

    base.above = nullptr;
    EXPECT_EQ(find_screen(window.handle), nullptr);
    base.above = &window;
    EXPECT_EQ(find_screen(window.handle), &window);
    base_screen = &window;
    EXPECT_EQ(find_screen(base.handle), nullptr);
    base_screen = &base;
    EXPECT_EQ(find_screen(base.handle), &base);

    const ScreenHandle closed = window.handle;
    ASSERT_EQ(sm_close_window(), 0);
    EXPECT_EQ(find_screen(closed), nullptr);
}

}  // namespace
}  // namespace kov::test
