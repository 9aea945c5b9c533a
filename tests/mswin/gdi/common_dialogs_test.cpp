#include <windows.h>

#include <commctrl.h>
#include <gmock/gmock.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

#include <kov/common_dialogs.h>
#include <kov/dialogs.h>

#include "mswin/context.h"
#include "mswin/dialogs/file_dialogs.h"
#include "mswin/dialogs/file_types.h"
#include "mswin/dialogs/print_screen.h"
#include "mswin/gdi/handles.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"
#include "screen/dialogs/dialog_requests.h"
#include "screen/dialogs/file_box.h"
#include "support/scratch_directory.h"
#include "support/session_test.h"
#include "support/windows/desktop.h"
#include "support/windows/picture.h"

namespace kov {
namespace {

using testing::ElementsAre;

TEST(FileTypes, ComeFromTheApplicationOrThePattern) {
    const FileType all{"All Files (*.*)", "*.*"};
    EXPECT_THAT(mw_file_types("*.JAVA"), ElementsAre(FileType{"Java Files (*.java)", "*.JAVA"}, all));
    EXPECT_THAT(mw_file_types("*.xyz"), ElementsAre(FileType{"*.xyz", "*.xyz"}, all));
    EXPECT_EQ(mw_file_dialog_default_ext(mw_file_types("report.txt")), "");
    set_string_option(SO_FEXTENSION, "frm");
    EXPECT_EQ(mw_file_types("*.frm").front(), (FileType{"Thalven Screens (*.frm; *.scr)", "*.frm; *.scr"}));
    EXPECT_EQ(mw_file_dialog_default_ext(mw_file_types("*.frm")), "frm");

    sm_filetypes(nullptr, "*.a");
    sm_filetypes("Text", "*.txt");
    EXPECT_THAT(mw_file_types("*.xyz"), ElementsAre(FileType{"*.a", "*.a"}, FileType{"Text", "*.txt"}));
    sm_filetypes("", nullptr);
    EXPECT_THAT(mw_file_types("*.*"), ElementsAre(all));
}

class CommonDialogs : public test::NoticeSessionTest, protected test::ScratchDirectory {
protected:
    CommonDialogs() {
        mw_context().frame_wnd = CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, 10, 10, 60, 40,
                                               nullptr, nullptr, nullptr, nullptr);
    }

    // Runs inside the message loop of the dialog with that title, once it shows.
    static void in_dialog(const char* title, std::function<void(HWND)> action) {
        static std::function<void(UINT_PTR)> poll;
        poll = [title, action](UINT_PTR timer) {
            const HWND dialog = FindWindowA(nullptr, title);
            if (!IsWindowVisible(dialog)) return;
            KillTimer(nullptr, timer);
            action(dialog);
        };
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK { poll(timer); });
    }

    // The folder the browse dialog shows selected in its tree.
    static std::string selected_folder(HWND dialog) {
        const std::vector<HWND> trees = test::child_windows(dialog, "SysTreeView32");
        if (trees.empty()) return {};
        const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(trees.front(), TVM_GETNEXTITEM, TVGN_CARET, 0));
        char text[MAX_PATH] = "";
        TVITEMA shown{.mask = TVIF_TEXT, .hItem = item, .pszText = text, .cchTextMax = MAX_PATH};
        SendMessageA(trees.front(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&shown));
        return text;
    }

    // Once the browse dialog shows, selects a folder by `select` until its tree shows `label` selected, then presses
    // OK: the dialog makes a first selection of its own as it opens, which can come after the test's. After a few
    // seconds OK is pressed whatever is selected, so that the test tells what came back.
    static void choose_folder(std::function<void(HWND)> select, std::string label) {
        constexpr int most_ticks = 100;
        static std::function<void(UINT_PTR)> poll;
        static int ticks = 0;
        ticks = 0;
        poll = [select, label](UINT_PTR timer) {
            const HWND dialog = FindWindowA(nullptr, "Browse for Folder");
            if (!IsWindowVisible(dialog)) return;
            if (selected_folder(dialog) != label && ++ticks < most_ticks) return select(dialog);
            KillTimer(nullptr, timer);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        };
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK { poll(timer); });
    }

    // What the system's file dialog last answered.
    static inline int dialog_answer = 0;

    // Has the next file box go through the system's save dialog, titled "Save it", in which `name` is typed and
    // `button` pressed; the dialog's own answer goes to dialog_answer. Undone as the result goes.
    [[nodiscard]] static ScopeExit<void (*)()> typed_into_save_dialog(const std::string& name, WPARAM button) {
        display_hook = [](unsigned code, int flags, void* request) {
            if (code != PX_EV_MSGLINE_FORWARD_C02.code) return 0;
            dialog_answer = mw_file_dialog(flags, *static_cast<FileDialogRequest*>(request));
            return dialog_answer;
        };
        in_dialog("Save it", [name, button](HWND dialog) {
            for (const HWND edit : test::child_windows(dialog, "Edit")) SetWindowTextA(edit, name.c_str());
            PostMessageA(dialog, WM_COMMAND, button, 0);
        });
        return ScopeExit<void (*)()>([] { display_hook = nullptr; });
    }

    // sm_filebox through the save dialog given `name`: its answer, and what its buffer of `size` then holds in
    // `chosen`.
    static int file_box_given(const std::string& name, std::string& chosen, int size = MAX_PATH, WPARAM button = IDOK) {
        const auto undo = typed_into_save_dialog(name, button);
        std::vector<char> buffer(static_cast<size_t>(size), '\0');
        const int result = sm_filebox(buffer.data(), size, nullptr, "*.pdf", "Save it", FB_SAVE);
        chosen = buffer.data();
        return result;
    }

    // The run-time's own file box, which takes names of up to `longest` characters, through the save dialog given
    // `name`.
    static std::optional<FileBoxChoice> own_file_box_given(const std::string& name, size_t longest) {
        const auto undo = typed_into_save_dialog(name, IDOK);
        return fbx_choose("", "*.pdf", "Save it", FB_SAVE, longest);
    }
};

TEST_F(CommonDialogs, TheOpenDialogReturnsItsFileAndCheckBoxes) {
    write("a.txt", "");
    sm_filebox_checks("&Read", "R & W", 1);
    in_dialog("Pick", [](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(mw_context().frame_wnd));
        for (const char* label : {"&Read", "R && W"})
            SendMessageA(test::child_with_text(dialog, label), BM_CLICK, 0, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    const std::string home = *rt_getcwd_alloc();
    FileDialogRequest request{.start_directory = home, .filter = "a.txt", .title = "Pick"};
    EXPECT_EQ(mw_file_dialog(FB_OPEN | FB_BUTTON1 | FB_BUTTON2, request), 0);
    EXPECT_EQ(request.file, home + "\\a.txt");
    EXPECT_EQ(request.directory, home + "\\");
    EXPECT_EQ(request.checked, FB_BUTTON2);
    EXPECT_TRUE(IsWindowEnabled(mw_context().frame_wnd));

    in_dialog("Pick", [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(mw_file_dialog(FB_SAVE, request), dialog_cancelled);
    EXPECT_EQ(request.file, "");
}

// A name of as many characters as the dialog takes is chosen; one more, and the dialog fails, though it answers as for
// a cancel. Through the interface's file box, that name and one longer than the caller's buffer answer -1, the buffer
// left as it was, and the caller, who asked, tells of it; the run-time's own file box refuses them and tells the user.
// A cancel says nothing.
TEST_F(CommonDialogs, ANameTooLongForTheDialogOrTheCallerIsRefusedNotCut) {
    const std::string home = *rt_getcwd_alloc();
    const auto of_length = [&](size_t length) { return std::string(length - home.size() - 5, 'n') + ".pdf"; };
    std::string chosen;
    EXPECT_EQ(file_box_given(of_length(MAX_PATH - 1), chosen), 1);
    EXPECT_EQ(chosen, home + '\\' + of_length(MAX_PATH - 1));

    EXPECT_EQ(file_box_given(of_length(MAX_PATH), chosen), -1);
    EXPECT_EQ(dialog_answer, dialog_cancelled) << "a failed dialog";
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(file_box_given(of_length(MAX_PATH - 1), chosen, MAX_PATH - 1), -1);
    EXPECT_EQ(chosen, "");
    EXPECT_THAT(messages, ElementsAre());

    const char* const refused = "The file cannot be found or opened.";
    EXPECT_FALSE(own_file_box_given(of_length(MAX_PATH), MAX_PATH - 1).has_value());
    EXPECT_THAT(messages, ElementsAre(refused));
    EXPECT_FALSE(own_file_box_given(of_length(MAX_PATH - 1), MAX_PATH - 2).has_value());
    EXPECT_THAT(messages, ElementsAre(refused, refused));

    EXPECT_EQ(file_box_given(of_length(MAX_PATH), chosen, MAX_PATH, IDCANCEL), 0);
    EXPECT_EQ(dialog_answer, dialog_cancelled) << "a cancelled dialog";
    EXPECT_THAT(messages, ElementsAre(refused, refused)) << "a cancel says nothing";
}

// The folder chosen comes back as a path; a folder that has none, as My Computer has none, comes back as none, and the
// user is told.
TEST_F(CommonDialogs, TheFolderDialogGivesAPathOrSaysThereIsNone) {
    const std::string home = *rt_getcwd_alloc();
    choose_folder(
        [home](HWND dialog) { SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(home.c_str())); },
        std::filesystem::path(home).filename().string());
    FileDialogRequest chosen{.title = "Where"};
    EXPECT_EQ(mw_folder_dialog(chosen), 1);
    EXPECT_EQ(chosen.directory, home);
    EXPECT_FALSE(chosen.failed);
    EXPECT_THAT(messages, ElementsAre());

    choose_folder(
        [](HWND dialog) {
            PIDLIST_ABSOLUTE computer = nullptr;
            ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
            SendMessageA(dialog, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
            CoTaskMemFree(computer);
        },
        "My Computer");
    FileDialogRequest pathless{.title = "Where"};
    EXPECT_EQ(mw_folder_dialog(pathless), 1);
    EXPECT_EQ(pathless.directory, "");
    EXPECT_TRUE(pathless.failed);
    EXPECT_THAT(messages, ElementsAre("The folder My Computer has no path that can be used."));

    in_dialog("Browse for Folder", [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    FileDialogRequest cancelled{.title = "Where"};
    EXPECT_EQ(mw_folder_dialog(cancelled), 1);
    EXPECT_EQ(cancelled.directory, "");
    EXPECT_FALSE(cancelled.failed);
    EXPECT_EQ(messages.size(), 1u) << "a cancel says nothing";
}

TEST_F(CommonDialogs, AWindowPrintsAsItIsShown) {
    const COLORREF color = GetSysColor(COLOR_3DDKSHADOW);
    ASSERT_TRUE(
        test::wait_until([&] { return test::Picture::of_screen(mw_context().frame_wnd).count(color) == 60 * 40; }));
    const test::Picture page =
        test::Picture::drawn(30, 30, [](HDC dc) { mw_print_window_image(dc, SM_MW_PRINT_FRAME); });
    EXPECT_EQ(page.count(color), 30 * 30);

    test::Picture::drawn(1, 1, [](HDC dc) { mw_print_window_image(dc, SM_MW_PRINT_SCREEN); });
    EXPECT_THAT(messages, ElementsAre("Cannot get handle of screen."));

    const SIZE size = mw_printed_size({1000, 500}, {96, 96}, {600, 600}, {4800, 6600});
    EXPECT_EQ(size.cx, 4800);
    EXPECT_EQ(size.cy, 2400);
}

}  // namespace
}  // namespace kov
