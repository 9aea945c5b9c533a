// A window system for the presentation interface that keeps its windows as plain records and notes every opcode.
#pragma once

#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "px/opcodes.h"
#include "runtime/display_hook.h"
#include "runtime/non_copyable.h"
#include "support/session.h"

namespace kov::test {

// Of a form, a field, a label or a widget.
struct FakeWindow : WindowData {
    PixelRect rect;
    bool visible = false;
    std::string text;                // the caption, or the text of one occurrence, or all of a word-wrapped text
    std::vector<std::string> items;  // of a list box or a grid column
    std::set<int> marks;             // selected occurrences
    int top = 0;
    std::optional<SelectionRequest> selection;
    PixelSize contents;  // of a form
    PixelPoint scroll;
};

struct FakeMenu {
    struct Entry {
        const menu_item_rec* item = nullptr;
        std::string label;
        FakeMenu* submenu = nullptr;
    };
    std::vector<std::string> labels() const;

    std::vector<Entry> entries;
};

// Installs itself and starts the interface. Every character is as large as `cell`; a field adds `field_frame`. Once it
// is gone, what the interface still sends is answered 0.
class RecordingWindows : NonCopyable {
public:
    RecordingWindows();
    ~RecordingWindows();

    template <typename Data>
    int times_sent(Opcode<Data> opcode) const {
        return static_cast<int>(std::count(sent.begin(), sent.end(), opcode.code));
    }

    // Of the current screen. Each throws when there is none.
    static FakeWindow& window(std::string_view name, int element = 0);
    static FakeWindow& form_window();

    PixelSize cell{8, 16};
    PixelSize large_cell{12, 24};  // of a form that names a font
    PixelSize field_frame{6, 6};
    int most_rows = max_pixels;  // that fit into any window
    int item_height = 0;         // of a row of a window of all occurrences; 0 when it cannot tell

    template <typename Data>
    int times_noticed(Notice<Data> notice) const {
        return static_cast<int>(std::count(notices.begin(), notices.end(), notice.code));
    }

    std::vector<unsigned> sent;
    std::vector<unsigned> notices;  // that reached the interface
    // Runs after each opcode has been carried out, as a window procedure would that the window system calls then.
    std::function<void(unsigned opcode, int argument)> window_procedure;
    // What the user does, one step each time the interface would block. With none left, ABORT is queued.
    std::deque<std::function<void()>> user;
    int form_windows = 0;
    px_form_rec* active_form = nullptr;
    CaretRequest caret;
    std::optional<std::string> clipboard;
    std::string status_text;
    std::vector<std::string> message_boxes;
    std::vector<MessageKind> message_kinds;
    std::optional<HelpRequest> help;  // the last that was asked for
    std::list<FakeMenu> menus;        // toolbars too
    FakeMenu* menu_bar = nullptr;
    FakeMenu* toolbar = nullptr;
    FakeMenu* popup = nullptr;  // the last that popped up
};

// The screen manager on that window system.
class PresentationSession : public RecordingWindows, public Session {
public:
    PresentationSession();
};

}  // namespace kov::test
