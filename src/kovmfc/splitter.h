// A window that divides a screen's window, or a pane of another splitter, into panes with draggable bars between.
#pragma once

#include <memory>
#include <vector>

#include "kovmfc/service_table.h"
#include "kovmfc/window.h"

namespace kov::mfc {

inline constexpr char blank_pane_class[] = "SmSplitterBlankPane";

struct PanePlace {
    static PanePlace of(const PaneElement& element);
    // Nothing for a window that has no pane's control id.
    static std::optional<PanePlace> of(HWND pane);
    int control_id() const;

    int row = 0;
    int column = 0;
};

// The rows of a splitter, or its columns. The last takes what the others leave.
class Division {
public:
    static constexpr int bar_width = 7;

    explicit Division(int count) : wanted_(static_cast<std::size_t>(count)), sizes_(wanted_) {}

    int count() const { return static_cast<int>(sizes_.size()); }
    int size(int index) const { return sizes_[static_cast<std::size_t>(index)]; }
    int start(int index) const;
    int end(int index) const { return start(index) + size(index); }
    // The one that the bar at that position follows.
    std::optional<int> bar_at(int position) const;
    // The one that holds the position, or whose bar does.
    std::optional<int> index_at(int position) const;

    void want(int index, int size) { wanted_[static_cast<std::size_t>(index)] = size > 0 ? size : 0; }
    void share(int origin, int length);

private:
    std::vector<int> wanted_;
    std::vector<int> sizes_;
    int origin_ = 0;
};

// It belongs to its widget, and ends with its window when somebody else destroys that.
class SmSplitterWnd : public Window {
public:
    SmSplitterWnd(SplitterWidget& widget, const runtime_service_table& table);
    ~SmSplitterWnd() override;

    bool create_window();
    void destroy_window();
    // The widget is about to go. May delete the splitter.
    void forget_widget();

    void apply_sizes();
    void write_sizes() const;
    void lay_out();

    HWND pane(PanePlace place) const { return GetDlgItem(handle(), place.control_id()); }
    // Destroys what the pane held. Answers the new window.
    HWND replace_pane(PanePlace place, const char* window_class, DWORD extended_style = 0);
    void blank_pane(PanePlace place) { replace_pane(place, blank_pane_class, WS_EX_TRANSPARENT); }
    // A point of the form's window, as a place within a pane; false when it is in none.
    bool locate(POINT point, SIZE cell, PaneCorner& corner) const;

    static LRESULT CALLBACK blank_pane_procedure(HWND pane, UINT id, WPARAM wparam, LPARAM lparam);

protected:
    struct Bars {
        explicit operator bool() const { return row || column; }
        std::optional<int> row;
        std::optional<int> column;
    };

    // Null once the widget is forgotten.
    SplitterWidget* widget() const { return widget_; }
    const runtime_service_table& table() const { return table_; }
    const Division& rows() const { return rows_; }
    const Division& columns() const { return columns_; }
    Bars bars_at(POINT point) const { return {rows_.bar_at(point.y), columns_.bar_at(point.x)}; }
    bool is_tracking() const { return tracking_ != nullptr; }

    virtual void paint(HDC dc) const;
    virtual void move_bars(Bars bars, POINT by);
    virtual Answer on_blank_pane_message(HWND pane, const Message& message);
    Answer on_message(const Message& message) override;

private:
    struct Tracking;

    RECT pane_rect(PanePlace place) const;
    int item_size(int item, int index) const;
    bool is_fixed() const;
    void track(POINT pointer);
    void end_tracking(POINT pointer);
    Answer on_set_cursor(const Message& message) const;
    void on_destroyed() override { delete this; }

    SplitterWidget* widget_;
    const runtime_service_table& table_;
    HWND form_window_ = nullptr;
    Division rows_;
    Division columns_;
    std::unique_ptr<Window> host_;  // of a top splitter: watches the screen's window
    std::unique_ptr<Tracking> tracking_;
};

// Keeps a splitter the size of the screen's window, and takes the window's activation and closing over.
std::unique_ptr<Window> watch_screen_window(HWND screen_window, HWND splitter, const runtime_service_table& table);

}  // namespace kov::mfc
