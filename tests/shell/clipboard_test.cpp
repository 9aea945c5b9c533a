#include "mswin/clipboard/clipboard.h"

#include <ole2.h>

#include <array>

#include <kov/clipboard.h>
#include <kov/fields.h>

#include "menus/wrap/wrap.h"
#include "mswin/clipboard/data_object.h"
#include "shell/two_fields.h"
#include "support/session_test.h"
#include "support/windows/com_unknown.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

using namespace std::string_literals;

class Clipboard : public SessionTest {
protected:
    Clipboard() {
        OleInitialize(nullptr);
        open_screen(R"(field = [
            {name = "memo", type = "multiline_text", line = 0, column = 0, length = 10, elements = 2, max_occurrences = 9, word_wrap = true, text = "abcdef"},
            {name = "a", type = "list_box", line = 3, column = 0, length = 4, elements = 2, max_occurrences = 5, text = ["a1", "a2", "a3"]},
            {name = "b", type = "single_line_text", line = 3, column = 9, length = 4, elements = 2, max_occurrences = 5, text = ["b1", "b2"]},
            {name = "ok", type = "push_button", line = 6, column = 0, text = "OK"},
        ])",
                    "sheet");
    }
    ~Clipboard() override { OleUninitialize(); }

    static void offer(CLIPFORMAT format, std::string bytes) {
        OleSetClipboard(make_data_object({{format, std::move(bytes)}}).get());
    }
    // As another program sees it.
    static std::string raw_text() {
        OpenClipboard(nullptr);
        const HANDLE block = GetClipboardData(CF_TEXT);
        const std::string text = block ? static_cast<const char*>(GlobalLock(block)) : "";
        GlobalUnlock(block);
        CloseClipboard();
        return text;
    }
};

TEST_F(Clipboard, ArraysTravelAsATable) {
    ASSERT_EQ(sm_n_PxMwCopyToClipboard("a, 'b'"), 0);
    EXPECT_EQ(raw_text(), "a1\tb1\r\na2\tb2\r\na3\t\r\n");
    EXPECT_FALSE(mw_clip_get_link());

    sm_i_putfield("b", 4, "gone");
    sm_i_putfield("b", 5, "kept");
    ASSERT_EQ(sm_i_PxMwPasteFromClipboard("a b", 2), 0);
    ASSERT_EQ(sm_i_PxMwCopyToClipboard("a b", 3), 0);
    EXPECT_EQ(mw_clip_get_text(), "a2\tb2\na3\t\n\tkept\n");

    ASSERT_EQ(sm_ii_PxMwPasteFromClipboard("b", 1, 1), 0);
    ASSERT_EQ(sm_ii_PxMwCopyToClipboard("b", 1, 2), 0);
    EXPECT_EQ(mw_clip_get_text(), "a2\nb1\n");
    const std::optional<DdeLink> link = mw_clip_get_link();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->topic + '!' + link->item, "sheet!b");
}

TEST_F(Clipboard, WrappedTextCountsCharacters) {
    scrl_wrap_cursor_to_offset(field_named("memo").first(), 5);
    mw_clip_set_text("xyz!");
    ASSERT_EQ(sm_ii_PxMwPasteFromClipboard("memo", 2, 4), 0);
    EXPECT_EQ(scrl_wrap_cursor_offset(*current_screen->current_element), 6);
    offer(CF_TEXT, "1\r\n2\r\0junk"s);
    ASSERT_EQ(sm_i_PxMwPasteFromClipboard("memo", 2), 0);
    ASSERT_EQ(sm_ii_PxMwCopyToClipboard("memo", 1, 99), 0);
    EXPECT_EQ(raw_text(), "a1\r\n2xyz!ef");
}

TEST_F(Clipboard, RefusesWhatCannotTakePart) {
    for (const char* names : {"", "a,,b", "nothing", "ok", "a memo"}) {
        EXPECT_EQ(sm_n_PxMwCopyToClipboard(names), KOV_CLIP_BAD_ARGUMENT) << names;
    }
    EXPECT_EQ(sm_ii_PxMwCopyToClipboard("a", 3, 2), KOV_CLIP_BAD_ARGUMENT);
    EXPECT_EQ(sm_i_PxMwPasteFromClipboard("a", 0), KOV_CLIP_BAD_ARGUMENT);
    OleSetClipboard(nullptr);
    EXPECT_EQ(sm_n_PxMwPasteFromClipboard("a"), KOV_CLIP_FAILED);
}

TEST_F(Clipboard, LinksOfOtherProgramsAreChecked) {
    const auto link = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link"));
    offer(link, "app\0topic\0item\0\0"s);
    EXPECT_TRUE(mw_clip_get_link());
    for (const std::string& bytes : {"app\0topic\0item\nKey=1\0"s, "app\0"s + std::string(64, 't') + "\0item\0"s}) {
        offer(link, bytes);
        EXPECT_FALSE(mw_clip_get_link());
    }
}

TEST(DataObject, HandsOutCopiesOfWhatItOffers) {
    const auto link = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link"));
    const DataObjectPointer object = make_data_object({{CF_TEXT, "text\0"s}, {link, "a\0b\0c\0\0"s}});

    FORMATETC wanted = global_memory_format(link);
    EXPECT_EQ(object->QueryGetData(&wanted), S_OK);
    for (STGMEDIUM& medium : std::array<STGMEDIUM, 2>{}) {
        ASSERT_EQ(object->GetData(&wanted, &medium), S_OK);
        EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(medium.hGlobal)), GlobalSize(medium.hGlobal)),
                  "a\0b\0c\0\0"s);
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
    }
    for (FORMATETC refused :
         {global_memory_format(CF_BITMAP), FORMATETC{CF_TEXT, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL},
          FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}}) {
        STGMEDIUM medium{};
        EXPECT_EQ(object->QueryGetData(&refused), S_FALSE);
        EXPECT_EQ(object->GetData(&refused, &medium), DV_E_FORMATETC);
    }

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    std::array<FORMATETC, 3> listed{};
    ULONG count = 0;
    EXPECT_EQ(formats->Next(3, listed.data(), &count), S_FALSE);
    formats->Release();
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(listed[0].cfFormat, CF_TEXT);
    EXPECT_EQ(listed[1].cfFormat, link);
    EXPECT_EQ(object->EnumFormatEtc(DATADIR_SET, &formats), S_FALSE);
    EXPECT_EQ(formats, nullptr);

    STGMEDIUM medium{};
    EXPECT_EQ(object->SetData(&wanted, &medium, FALSE), E_FAIL);
    DWORD connection = 0;
    EXPECT_EQ(object->DAdvise(&wanted, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
}

// The object answers for IUnknown and IDataObject with itself, for nothing else, and is gone at its last Release.
TEST(DataObject, AnswersForItsOwnInterfacesAndCountsItsReferences) {
    DataObjectPointer object = make_data_object({{CF_TEXT, "text\0"s}});
    expect_unknown_answers(object.get(), IID_IDataObject, IID_IDropTarget);
    EXPECT_EQ(object.release()->Release(), 0u);
}

using ClipboardKeys = KovrunTest;

// The keys go through the keyboard: Wine lets go of a Ctrl sent by SendInput when it brings its keys into line with
// the X server's, as the pointer that the double click moved can make it do, and the letter then comes without it.
TEST_F(ClipboardKeys, CopyAndPasteASelection) {
    start(two_fields_screen("copied", "a ## '|' ## b"));
    const HWND form = screen("Main");
    ASSERT_TRUE(wait_until([&] { return program().focus() && IsChild(form, program().focus()); }));
    double_click(program().focus(), {12, 8});
    press_on_keyboard('C', {VK_CONTROL});
    press_on_keyboard(VK_TAB);
    press_on_keyboard('V', {VK_CONTROL});
    press_on_keyboard(VK_F5);
    EXPECT_TRUE(frame_title_becomes("copied|copied")) << "the fields hold " << window_text(frame());
}

// While another program holds the clipboard open, a copy or a cut does not happen, and the status line says so; the
// selection stays. Before, nothing told the user.
TEST_F(ClipboardKeys, ACopyOrCutThatTheClipboardRefusesIsTold) {
    constexpr std::string_view told = "Another program is using the clipboard: nothing was copied.";
    start(two_fields_screen("kept", "a ## '|' ## b"));
    const HWND form = screen("Main");
    ASSERT_TRUE(wait_until([&] { return program().focus() && IsChild(form, program().focus()); }));
    const std::vector<HWND> bars = child_windows(frame(), "msctls_statusbar32");
    ASSERT_EQ(bars.size(), 1u);
    for (const int key : {'X', 'C'}) {
        SCOPED_TRACE(key == 'X' ? "cut" : "copy");
        double_click(program().focus(), {12, 8});
        // What the cut told goes with the next key, as every message that waits for nothing.
        ASSERT_TRUE(wait_until([&] { return window_text(bars.front()).find(told) == std::string::npos; }));
        ASSERT_TRUE(OpenClipboard(nullptr));
        press_on_keyboard(key, {VK_CONTROL});
        EXPECT_TRUE(wait_until([&] { return window_text(bars.front()).find(told) != std::string::npos; }))
            << "the status line says " << window_text(bars.front());
        CloseClipboard();
    }
    press_on_keyboard(VK_F5);
    EXPECT_TRUE(frame_title_becomes("kept|")) << "the fields hold " << window_text(frame());
}

}  // namespace
}  // namespace kov::test
