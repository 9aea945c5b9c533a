#pragma once

#include <list>
#include <optional>
#include <string_view>

#include "runtime/scope_guard.h"
#include "screen/dialogs/dialog_requests.h"
#include "screen/dialogs/dialog_window.h"
#include "screen/keys/key_options.h"
#include "screen/keys/key_reader.h"

namespace kov {

// A request to the presentation interface's message dialog, which is closed with the scope.
class [[nodiscard]] MessageDialog {
public:
    explicit MessageDialog(MessageRequest request);
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;
    ~MessageDialog();

    // 0 when the answer will come as a key; a button's id when it was given at once; negative when nothing is shown.
    int answer() const { return answer_; }

private:
    bool was_busy_;
    int answer_;
};

// A text that stays before the user for the length of a scope, while the caller reads the answer: in the presentation
// interface's dialog, on the status line where it fits, else in the message window. A question in a dialog or window
// leaves a mouse click to the input loop; on the status line it takes the cursor when the cursor has room after it.
class [[nodiscard]] Prompt {
public:
    struct Options {
        MessageType type = MessageType::plain;
        std::optional<OpenPlace> window_place = std::nullopt;  // asks for the window; a negative line centres it
    };

    Prompt(std::string_view text, Options options);
    Prompt(const Prompt&) = delete;
    Prompt& operator=(const Prompt&) = delete;
    ~Prompt();

    // False when the presentation interface refused, so that no answer will come.
    bool is_shown() const { return !dialog_ || dialog_->answer() >= 0; }
    bool is_in_window() const { return dialog_ || window_; }

    // The next key that does not scroll the message window. A question in the window reads it through the input loop.
    int read_key();

private:
    bool open_window(std::string_view text, OpenPlace place);
    void use_status_line(std::string_view text, std::uint32_t attribute);
    bool cursor_fits_after(std::string_view text, bool status_was_enabled) const;
    void hide_cursor();
    void route_answer_letters();

    bool is_question_;
    ScopedValue<Flags<InputState>> input_state_;
    std::optional<ScopedKeyRouting> mouse_routing_;  // outlives the dialog and the window
    std::list<ScopedKeyRouting> letter_routings_;
    std::optional<MessageDialog> dialog_;
    std::optional<DialogWindow> window_;
    std::optional<bool> status_was_enabled_;  // while the status line is used
    std::optional<int> outer_cursor_column_;
    ScreenHandle cursor_hidden_on_ = no_screen_handle;  // the screen whose cursor the question hid
};

// The attribute of messages on the status line.
inline constexpr std::uint32_t error_attribute = WHITE | HILIGHT;

}  // namespace kov
