// Dragging selected text between text fields in the running program, under real input.
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "mswin/clipboard/data_object.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

constexpr const char* form = R"toml(
title = "Form"
border = true
lines = 8
columns = 40
kpl = '''
proc show
    @app()->title = "<" ## who ## "|" ## code ## "|" ## locked ## ">"
'''
field = [
    {name = "who", line = 1, column = 2, length = 12},
    {name = "code", line = 3, column = 2, length = 12},
    {name = "locked", line = 5, column = 2, length = 12, input_protection = true, text = "fixed"},
]
[keys]
PF2 = "^show"
)toml";

class DragDropTest : public KovrunTest {
protected:
    enum Field { who, code, locked, count };

    void SetUp() override {
        start(form);
        window = screen("Form");
        ASSERT_TRUE(wait_until([&] { return (fields = child_windows(window, text_window_class)).size() == count; }));
        std::ranges::sort(fields, {}, [](HWND child) {
            RECT rect;
            GetWindowRect(child, &rect);
            return rect.top;
        });
        ASSERT_TRUE(wait_until([&] { return program().focus() == fields[who]; }));
    }

    // A point of one field in the client coordinates of another.
    POINT in(Field from, Field to, POINT point) const {
        MapWindowPoints(fields[to], fields[from], &point, 1);
        return point;
    }
    bool shows(std::string_view title) {
        press_key(VK_F2);
        return frame_title_becomes(title);
    }

    HWND window = nullptr;
    std::vector<HWND> fields;
};

TEST_F(DragDropTest, SelectedTextMovesToAnotherFieldAndCopiesWithControl) {
    type_text("Ada Byron");
    double_click(fields[who], {8, 8});
    ASSERT_TRUE(wait_until([&] { return SendMessageA(fields[who], EM_GETSEL, 0, 0) == MAKELRESULT(0, 3); }));
    drag(fields[who], {8, 8}, in(who, code, {8, 8}));
    EXPECT_TRUE(shows("< Byron|Ada|fixed>")) << window_text(frame());

    double_click(fields[code], {8, 8});
    ASSERT_TRUE(wait_until([&] { return SendMessageA(fields[code], EM_GETSEL, 0, 0) == MAKELRESULT(0, 3); }));
    {
        const HeldOnKeyboard control{VK_CONTROL};
        drag(fields[code], {8, 8}, in(code, who, {90, 8}));
    }
    EXPECT_TRUE(shows("< ByronAda|Ada|fixed>")) << window_text(frame());
}

TEST_F(DragDropTest, WithinOneFieldExactlyTheDraggedCharactersMove) {
    type_text("Ada Byron");
    double_click(fields[who], {8, 8});
    drag(fields[who], {8, 8}, {90, 8});
    EXPECT_TRUE(shows("< ByronAda||fixed>")) << window_text(frame());

    double_click(fields[who], {30, 8});
    drag(fields[who], {30, 8}, {1, 8});
    EXPECT_TRUE(shows("<ByronAda||fixed>")) << window_text(frame());
}

TEST_F(DragDropTest, ADropOntoTheDraggedTextItselfLeavesItWhereItWas) {
    type_text("Ada Byron");
    double_click(fields[who], {40, 8});
    drag(fields[who], {32, 8}, {52, 8});
    EXPECT_TRUE(shows("<Ada Byron||fixed>")) << window_text(frame());
}

TEST_F(DragDropTest, AProtectedFieldRefusesAndOnlyGivesCopies) {
    type_text("Ada");
    double_click(fields[who], {8, 8});
    drag(fields[who], {8, 8}, in(who, locked, {70, 8}));
    EXPECT_TRUE(shows("<Ada||fixed>")) << window_text(frame());

    double_click(fields[locked], {8, 8});
    drag(fields[locked], {8, 8}, in(locked, code, {8, 8}));
    EXPECT_TRUE(shows("<Ada|fixed|fixed>")) << window_text(frame());
}

// The test program as another program that drags text onto a field.
class OtherProgramSource final : public IDropSource {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
        *result = iid == IID_IUnknown || iid == IID_IDropSource ? this : nullptr;
        return *result ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override {
        dragging = true;
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    STDMETHODIMP GiveFeedback(DWORD effect) override {
        offered = effect;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

    // Whether the drag has begun, and what the window under the pointer last said it would take.
    std::atomic<bool> dragging = false;
    std::atomic<DWORD> offered = DROPEFFECT_NONE;
};

TEST_F(DragDropTest, TextFromAnotherProgramArrivesWithLineFeeds) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    DataObjectPointer data = make_data_object({{CF_TEXT, std::string("x\r\ny\0", 5)}});
    HWND target = fields[code];
    move_mouse(target, {4, 8});
    button_down();
    OtherProgramSource source;
    // The user moves over the field once the drag has begun, and lets go once the field takes a copy. The button
    // comes up in any case, since the drag would otherwise never end.
    bool began = false;
    bool taken = false;
    std::thread user([&] {
        began = wait_until([&] { return source.dragging.load(); });
        move_mouse(target, {6, 8});
        move_mouse(target, {8, 8});
        taken = wait_until([&] { return source.offered == DROPEFFECT_COPY; });
        button_up();
    });
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data.get(), &source, DROPEFFECT_COPY, &effect);
    user.join();
    OleUninitialize();
    EXPECT_TRUE(began);
    EXPECT_TRUE(taken) << "the field never offered to take a copy";
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY});
    EXPECT_TRUE(shows("<|x|fixed>")) << window_text(frame());
}

TEST_F(DragDropTest, APressWithoutMovingIsAClick) {
    type_text("Ada Byron");
    double_click(fields[who], {8, 8});
    click(fields[who], {8, 8});
    EXPECT_TRUE(wait_until([&] {
        const LRESULT selection = SendMessageA(fields[who], EM_GETSEL, 0, 0);
        return LOWORD(selection) == HIWORD(selection);
    }));
    EXPECT_TRUE(shows("<Ada Byron||fixed>")) << window_text(frame());
}

}  // namespace
}  // namespace kov::test
