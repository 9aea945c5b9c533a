#include "mswin/window_records.h"

#include <gtest/gtest.h>

namespace kov {
namespace {

struct PlainWindow {
    explicit PlainWindow(HWND parent = nullptr)
        : window(CreateWindowA("Static", "", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr, nullptr,
                               nullptr)) {}
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    ~PlainWindow() { DestroyWindow(window); }
    HWND window;
};

class WindowRecords : public testing::Test {
protected:
    void SetUp() override { mw_window_props_add_atoms(); }
    void TearDown() override { mw_window_props_delete_atoms(); }
};

TEST_F(WindowRecords, AWindowFindsItsOwnRecordUntilItIsRemoved) {
    const PlainWindow first, second;
    mw_window_rec record, other;
    mw_window_attach(first.window, record);
    mw_window_attach(second.window, other);
    mw_window_prop_set(first.window, WindowProperty::previous_procedure, &other);
    EXPECT_EQ(mw_window_identify(first.window), &record);
    EXPECT_EQ(mw_window_identify(second.window), &other);
    EXPECT_EQ(mw_window_prop_get(first.window, WindowProperty::previous_procedure), &other);
    EXPECT_EQ(mw_window_prop_get(second.window, WindowProperty::previous_procedure), nullptr);
    EXPECT_EQ(GetPropA(first.window, "extoff"), &record) << "the window system holds it too";

    mw_window_prop_remove(first.window, WindowProperty::record);
    EXPECT_EQ(mw_window_identify(first.window), nullptr);
    EXPECT_EQ(mw_window_prop_get(first.window, WindowProperty::previous_procedure), &other);
    EXPECT_EQ(mw_window_identify(nullptr), nullptr);
}

// A child destroyed with its parent never has its properties removed; a window made later must not find them.
TEST_F(WindowRecords, AWindowGoneWithoutRemovingItsRecordIsNoLongerIdentified) {
    HWND child = nullptr;
    mw_window_rec record;
    {
        const PlainWindow parent;
        child = CreateWindowA("Static", "", WS_CHILD, 0, 0, 10, 10, parent.window, nullptr, nullptr, nullptr);
        mw_window_attach(child, record);
        ASSERT_EQ(mw_window_identify(child), &record);
    }
    ASSERT_FALSE(IsWindow(child));
    EXPECT_EQ(mw_window_identify(child), nullptr);
}

}  // namespace
}  // namespace kov
