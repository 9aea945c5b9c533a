// The library screens in which dialogs run on the character display.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "objects/screen.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/windows/screen_hold.h"
#include "screen/windows/window_open.h"

namespace kov {

// An internal window, open for the length of a scope, which holds the screens below it: they do not notice.
class [[nodiscard]] DialogWindow {
public:
    // Without a place it opens at the cursor.
    DialogWindow(std::string_view name, std::optional<OpenPlace> place);
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    ~DialogWindow();

    // 0, or why the screen could not be opened.
    int open_result() const { return open_result_; }
    // Null when it could not be opened, or has been closed by a hook.
    screen_rec* screen() const { return find_screen(handle_); }
    field_rec* field(std::string_view name) const;

    void centre() const;

private:
    ScreenHold hold_;  // from before the window opens until it has closed
    ScopedValue<Flags<BusyFlag>> not_busy_{rt_busy_flags, {}};
    bool zoom_resumed_;
    int open_result_ = 0;
    ScreenHandle handle_ = no_screen_handle;
};

// The most lines that a window can show.
int dialog_room_lines();

// Shapes an array to show `rows` of the lines, which scroll when there are more, and fills it.
void dialog_fill_lines(field_rec& array, const std::vector<std::string_view>& lines, int rows);

// Moves a field so that its first element stands at that place.
void dialog_place_field(field_rec& field, int line, int column);

// A caption without the '&' that marks its accelerator.
struct Caption {
    explicit Caption(std::string_view label);

    std::string text;
    std::optional<size_t> accelerator;  // an index in `text`
};
// Makes the caption the field's text and its accelerator the field's mnemonic.
void dialog_set_caption(field_rec& field, const Caption& caption);

}  // namespace kov
