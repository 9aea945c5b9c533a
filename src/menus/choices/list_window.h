#pragma once

#include <optional>
#include <vector>

#include <kov/install.h>

#include "menus/choices/chooser.h"
#include "screen/dialogs/dialog_window.h"

namespace kov {

// The drop-down list of the character display: the system screen "kmoptmnu", opened below the field. While the
// cursor moves through it, the field shows the choice under the cursor.
class ListWindow {
public:
    explicit ListWindow(Chooser& chooser);
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;
    ~ListWindow();

    bool is_open() const { return window_->screen() != nullptr; }
    // The key that the window's own input loop does not handle.
    int read_key();
    void accept();

private:
    static int preview(int field_number, const char* text, int occurrence, int flags);
    void fill(const element_rec& widget, int top_line, int left_column);

    static inline ListWindow* innermost_ = nullptr;

    Chooser& chooser_;
    ListWindow* outer_;
    std::vector<installed_function_rec> field_functions_;
    std::optional<DialogWindow> window_;
    bool just_opened_ = true;
};

}  // namespace kov
