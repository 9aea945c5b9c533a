// Dragging selected text between text fields in the running program, under real input.
#include <windows.h>

#include <ddeml.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "mswin/clipboard/data_object.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

const std::string form = bordered_screen("Form", 8, 40) + R"toml(kpl = '''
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
    type_text("ada byron");
    double_click(fields[who], {8, 8});
    ASSERT_TRUE(wait_until([&] { return SendMessageA(fields[who], EM_GETSEL, 0, 0) == MAKELRESULT(0, 3); }));
    drag(fields[who], {8, 8}, in(who, code, {8, 8}));
    EXPECT_TRUE(shows("< byron|ada|fixed>")) << window_text(frame());

    double_click(fields[code], {8, 8});
    ASSERT_TRUE(wait_until([&] { return SendMessageA(fields[code], EM_GETSEL, 0, 0) == MAKELRESULT(0, 3); }));
    {
        const HeldOnKeyboard control{VK_CONTROL};
        drag(fields[code], {8, 8}, in(code, who, {90, 8}));
    }
    EXPECT_TRUE(shows("< byronada|ada|fixed>")) << window_text(frame());
}

TEST_F(DragDropTest, WithinOneFieldExactlyTheDraggedCharactersMove) {
    type_text("ada byron");
    double_click(fields[who], {8, 8});
    drag(fields[who], {8, 8}, {90, 8});
    EXPECT_TRUE(shows("< byronada||fixed>")) << window_text(frame());

    double_click(fields[who], {30, 8});
    drag(fields[who], {30, 8}, {1, 8});
    EXPECT_TRUE(shows("<byronada||fixed>")) << window_text(frame());
}

TEST_F(DragDropTest, ADropOntoTheDraggedTextItselfLeavesItWhereItWas) {
    type_text("ada byron");
    double_click(fields[who], {40, 8});
    drag(fields[who], {32, 8}, {52, 8});
    EXPECT_TRUE(shows("<ada byron||fixed>")) << window_text(frame());
}

TEST_F(DragDropTest, AProtectedFieldRefusesAndOnlyGivesCopies) {
    type_text("ada");
    double_click(fields[who], {8, 8});
    drag(fields[who], {8, 8}, in(who, locked, {70, 8}));
    EXPECT_TRUE(shows("<ada||fixed>")) << window_text(frame());

    double_click(fields[locked], {8, 8});
    drag(fields[locked], {8, 8}, in(locked, code, {8, 8}));
    EXPECT_TRUE(shows("<ada|fixed|fixed>")) << window_text(frame());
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

// Another program's text, whose reading first runs `on_read`: reading another program's data takes in the messages
// that other programs send meanwhile.
class TextThatRunsCodeWhenRead final : public IDataObject {
public:
    explicit TextThatRunsCodeWhenRead(const std::string& text) : text_(make_data_object({{CF_TEXT, text + '\0'}})) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
        *result = iid == IID_IUnknown || iid == IID_IDataObject ? this : nullptr;
        return *result ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (const std::function<void()> run = std::exchange(on_read, nullptr)) run();
        return text_->GetData(format, medium);
    }
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        return text_->GetDataHere(format, medium);
    }
    STDMETHODIMP QueryGetData(FORMATETC* format) override { return text_->QueryGetData(format); }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* result) override {
        return text_->GetCanonicalFormatEtc(format, result);
    }
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
        return text_->SetData(format, medium, release);
    }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        return text_->EnumFormatEtc(direction, formats);
    }
    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override {
        return text_->DAdvise(format, flags, sink, connection);
    }
    STDMETHODIMP DUnadvise(DWORD connection) override { return text_->DUnadvise(connection); }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** advises) override { return text_->EnumDAdvise(advises); }

    std::function<void()> on_read;

private:
    DataObjectPointer text_;
};

// A conversation with the program on a topic that it has not open, which opens that screen in place of the current
// one, as another program may start one at any moment.
HDDEDATA CALLBACK no_transactions(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

bool open_by_conversation(const char* topic) {
    DWORD instance = 0;
    if (DdeInitializeA(&instance, no_transactions, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
    HSZ service = DdeCreateStringHandleA(instance, "test", CP_WINANSI);
    HSZ topic_name = DdeCreateStringHandleA(instance, topic, CP_WINANSI);
    HCONV conversation = DdeConnect(instance, service, topic_name, nullptr);
    if (conversation) DdeDisconnect(conversation);
    DdeFreeStringHandle(instance, topic_name);
    DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    return conversation != nullptr;
}

// Drags the data from this program onto a point of a field, as another program would, and drops it once the field
// offers to take a copy; what DoDragDrop answered, and the effect.
std::pair<HRESULT, DWORD> drop_from_another_program(IDataObject& data, HWND target, POINT point) {
    EXPECT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    move_mouse(target, {point.x - 4, point.y});
    button_down();
    OtherProgramSource source;
    // The user moves over the field once the drag has begun, and lets go once the field takes a copy. The button
    // comes up in any case, since the drag would otherwise never end.
    bool began = false;
    bool taken = false;
    std::thread user([&] {
        began = wait_until([&] { return source.dragging.load(); });
        move_mouse(target, {point.x - 2, point.y});
        move_mouse(target, point);
        taken = wait_until([&] { return source.offered == DROPEFFECT_COPY; });
        button_up();
    });
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
    user.join();
    OleUninitialize();
    EXPECT_TRUE(began);
    EXPECT_TRUE(taken) << "the field never offered to take a copy";
    return {result, effect};
}

TEST_F(DragDropTest, TextFromAnotherProgramArrivesWithLineFeeds) {
    TextThatRunsCodeWhenRead data("x\r\ny");
    const auto [result, effect] = drop_from_another_program(data, fields[code], {8, 8});
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY});
    EXPECT_TRUE(shows("<|x|fixed>")) << window_text(frame());
}

// While the drop reads the other program's text, a conversation puts another screen in place of the one under the
// pointer, with a field where the drop was: the drop is refused and that field gets nothing.
TEST_F(DragDropTest, ADropWhoseScreenIsReplacedWhileItsTextIsReadPastesNothing) {
    add_screen("other", R"toml(
title = "Other"
border = true
lines = 8
columns = 40
kpl = '''
proc show
    @app()->title = "[" ## first ## "|" ## second ## "]"
'''
field = [{name = "first", line = 1, column = 2, length = 12}, {name = "second", line = 3, column = 2, length = 12}]
[keys]
PF2 = "^show"
)toml");
    TextThatRunsCodeWhenRead data("x");
    bool replaced = false;
    data.on_read = [&] { replaced = open_by_conversation("other"); };
    const auto [result, effect] = drop_from_another_program(data, fields[code], {8, 8});
    EXPECT_TRUE(replaced);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE}) << "DoDragDrop answered " << result;
    ASSERT_TRUE(screen("Other"));
    press_key(VK_F2);
    EXPECT_TRUE(frame_title_becomes("[|]")) << window_text(frame());
}

// Also in a field that takes no drop, where the press is let go over text that refuses it.
TEST_F(DragDropTest, APressWithoutMovingIsAClick) {
    type_text("ada byron");
    for (const Field field : {who, locked}) {
        double_click(fields[field], {8, 8});
        ASSERT_TRUE(wait_until([&] { return SendMessageA(fields[field], EM_GETSEL, 0, 0) != 0; })) << field;
        click(fields[field], {8, 8});
        EXPECT_TRUE(wait_until([&] {
            const LRESULT selection = SendMessageA(fields[field], EM_GETSEL, 0, 0);
            return LOWORD(selection) == HIWORD(selection);
        })) << field;
    }
    EXPECT_TRUE(shows("<ada byron||fixed>")) << window_text(frame());
}

}  // namespace
}  // namespace kov::test
