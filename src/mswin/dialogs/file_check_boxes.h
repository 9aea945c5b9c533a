#pragma once

#include <windows.h>

#include <commdlg.h>

namespace kov {

// The two extra check boxes of a file dialog. Their control ids are FB_BUTTON1 and FB_BUTTON2.
class FileCheckBoxes {
public:
    // Those of the two flags that are set are shown.
    explicit FileCheckBoxes(int flags);
    FileCheckBoxes(const FileCheckBoxes&) = delete;
    FileCheckBoxes& operator=(const FileCheckBoxes&) = delete;

    // The object must outlive the dialog.
    void add_to(OPENFILENAMEA& dialog);
    // The flags of those that are checked.
    int checked() const { return checked_; }

private:
    static UINT_PTR CALLBACK dialog_hook(HWND hook_window, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK dialog_subclass(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                            DWORD_PTR self);
    void create(HWND dialog);
    void toggle(HWND dialog, int box);

    int shown_;
    int checked_ = 0;
};

}  // namespace kov
