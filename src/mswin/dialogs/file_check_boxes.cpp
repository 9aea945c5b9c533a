#include "mswin/dialogs/file_check_boxes.h"

#include <commctrl.h>
#include <dlgs.h>

#include <string>

#include <kov/dialogs.h>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "runtime/text.h"
#include "screen/dialogs/file_box.h"

namespace kov {
namespace {

constexpr int box_flags[] = {FB_BUTTON1, FB_BUTTON2};

// An '&' before a letter marks the accelerator; any other is to be shown.
std::string with_literal_ampersands(std::string_view label) {
    std::string text;
    for (size_t index = 0; index < label.size(); ++index) {
        const bool marks_letter = index + 1 < label.size() && is_alpha(label[index + 1]);
        text.append(label[index] == '&' && !marks_letter ? 2 : 1, label[index]);
    }
    return text;
}

RECT control_rect(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Makes room for one more row, where the hidden "read only" box has its place, as wide as the list of file types.
RECT mw_file_dialog_layout(HWND dialog) {
    RECT row = control_rect(dialog, chx1);
    const RECT types = control_rect(dialog, cmb1);
    row.right = row.left + (types.right - types.left);

    RECT window{};
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + row.bottom - row.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return row;
}

}  // namespace

FileCheckBoxes::FileCheckBoxes(int flags) : shown_(flags & (FB_BUTTON1 | FB_BUTTON2)) {}

void FileCheckBoxes::add_to(OPENFILENAMEA& dialog) {
    if (shown_ == 0) return;
    dialog.Flags |= OFN_ENABLEHOOK;
    dialog.lpfnHook = dialog_hook;
    dialog.lCustData = reinterpret_cast<LPARAM>(this);
}

UINT_PTR CALLBACK FileCheckBoxes::dialog_hook(HWND hook_window, UINT message, WPARAM /*wparam*/, LPARAM lparam) {
    return mw_within_boundary([&]() -> UINT_PTR {
        // Only now has the dialog taken its final size.
        const auto* notification = reinterpret_cast<const OFNOTIFYA*>(lparam);
        if (message == WM_NOTIFY && notification->hdr.code == CDN_INITDONE) {
            reinterpret_cast<FileCheckBoxes*>(notification->lpOFN->lCustData)->create(GetParent(hook_window));
        }
        return 0;
    });
}

LRESULT CALLBACK FileCheckBoxes::dialog_subclass(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                                 DWORD_PTR self) {
    return mw_within_boundary([&]() -> LRESULT {
        const int control = LOWORD(wparam);
        if (message == WM_COMMAND && (control == FB_BUTTON1 || control == FB_BUTTON2)) {
            if (HIWORD(wparam) == BN_CLICKED) reinterpret_cast<FileCheckBoxes*>(self)->toggle(dialog, control);
            return 0;
        }
        if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, dialog_subclass, id);
        return DefSubclassProc(dialog, message, wparam, lparam);
    });
}

void FileCheckBoxes::create(HWND dialog) {
    SetWindowSubclass(dialog, dialog_subclass, 0, reinterpret_cast<DWORD_PTR>(this));
    const RECT row = mw_file_dialog_layout(dialog);
    const int third = (row.right - row.left) / 3;
    for (int index = 0; index < std::ssize(box_flags); ++index) {
        if (!(shown_ & box_flags[index])) continue;
        const std::string label = with_literal_ampersands(scr_filebox_status_texts().labels[index]);
        const HWND box = CreateWindowA("button", label.c_str(), BS_CHECKBOX | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                       row.left + index * 2 * third, row.top, third, row.bottom - row.top, dialog,
                                       static_cast<HMENU>(IntToPtr(box_flags[index])), mw_context().instance, nullptr);
        SendMessageA(box, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), TRUE);
    }
}

void FileCheckBoxes::toggle(HWND dialog, int box) {
    checked_ ^= box;
    if (scr_filebox_status_texts().exclusive) checked_ &= box;
    for (const int flag : box_flags) CheckDlgButton(dialog, flag, checked_ & flag ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace kov
