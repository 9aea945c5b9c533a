// The window class that shows text fields and edits grid cells. It takes no keys and owns no text: it holds the lines
// in view, and reads any other from its owner. Lines and columns count from 0.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mswin/shell_hooks.h"
#include "px/opcodes.h"
#include "widgets/text/wrap_table.h"

namespace kov {

inline constexpr const char* text_window_class = "ThalvenMultitext";

// Its private messages, beside `text_get_caret`. In a word-wrapped text an offset stands for column and line.
inline constexpr UINT text_set_line_width = 0x500;
inline constexpr UINT text_set_anchor = 0x501;  // column, line
inline constexpr UINT text_set_caret = 0x502;
inline constexpr UINT text_get_anchor = 0x503;  // as `text_get_caret`
inline constexpr UINT text_place_caret = 0x505;
inline constexpr UINT text_insert_lines = 0x506;  // line, count (negative: deleted)
inline constexpr UINT text_get_edges = 0x507;     // line; answers the columns at the left and (high word) right edge
inline constexpr UINT text_apply_scroll = 0x508;
inline constexpr UINT text_last_reserved = 0x50e;  // those up to here answer -1

class TextOwner {
public:
    virtual ~TextOwner() = default;

    virtual std::string read_line(int line) = 0;
    // Of a word-wrapped text.
    virtual std::string read_text(int offset, int count) = 0;
    virtual int text_length() = 0;

    // Moves the place of a click to where the cursor can stand.
    virtual void adjust_position(TextPosition&) {}
    // The view has followed the caret to another top line.
    virtual void followed_caret(int /*top*/) {}
};

// The parameter of CreateWindowEx. The styles ES_MULTILINE, ES_RIGHT, WS_HSCROLL and WS_VSCROLL also count.
struct wc_text_create_rec {
    std::shared_ptr<TextOwner> owner;
    int last_line = 0;
    int line_width = 0;
    bool word_wrap = false;
    bool three_d = false;
    // Only for the editor of a grid cell, which has no margins; other controls ask their parent.
    std::function<ControlColors()> cell_colors;
};

bool wc_text_register_class(HINSTANCE instance);

class TextControl {
public:
    // Null for a window of another class.
    static TextControl* of(HWND window);

    TextControl(HWND window, const wc_text_create_rec& settings);
    // Nothing for a message that it leaves to DefWindowProc.
    std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);

    bool is_wrapped() const { return settings_.word_wrap; }
    int rows() const { return rows_; }
    int line_height() const { return line_height_; }
    int top() const { return top_; }

    // A position numbers a place in the text, in its order; in a word-wrapped text it is the offset.
    int last_line();
    int line_start(int line);
    int line_length(int line);
    int line_of(int position);
    int position_of(TextPosition place);
    TextPosition place_of(int position);
    // The position that lies `lines` lines from another, as near as may be to the same pixel column.
    int move_by_lines(int position, int lines);

    // The selection runs from the anchor to the caret.
    TextPosition anchor();
    TextPosition caret();
    bool has_selection() const { return anchor_ != caret_; }
    // The position under a point of the client area.
    int position_at(POINT point) { return position_of(hit_test(point)); }
    // The selected characters, line by line.
    std::string selected_text();
    void select(int anchor, int caret);
    // Scrolls the caret into view and moves the system's there.
    void place_caret();
    POINT caret_point() const { return caret_point_; }

    // These only follow what the owner's text has done already. The selection collapses to the start of the change.
    void replace(int start, int end, std::string_view text);
    void insert_lines(int line, int count);
    // Between the two, inserted lines are counted and shown once, at the end.
    void begin_insertions();
    void end_insertions();
    void reload();
    void set_line_width(int width);

    void scroll_lines(int count);
    std::pair<int, int> edge_columns(int line);

private:
    // ---- text_messages.cpp
    std::optional<LRESULT> handle_edit_message(UINT message, WPARAM wparam, LPARAM lparam);
    std::optional<LRESULT> handle_private_message(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT get_position(int position, LPARAM line_pointer);
    int position_from(int column, int line);
    int from_message_position(int position);
    int to_message_position(int position);
    LRESULT get_text(std::size_t size, char* buffer);
    void set_text(std::string_view text);

    // ---- text_control.cpp: the lines
    void lay_out();
    void reload_from(int shown_top);
    void measure_font();
    void settle();
    // A wrapped text is measured only where a character fits.
    bool has_room() const { return text_rect_.right > text_rect_.left; }
    std::string read_line(int line);
    std::string line_text(int line);
    int column_at(int line, int x);
    void read_rows(int first, int last);

    // ---- text_scrolling.cpp
    int max_top();
    int max_offset() const;
    void scroll_to(int top, int offset);
    // Tells the parent that the view moved.
    void notify_parent(WORD code) const;
    void update_scroll_bars();
    void on_vertical_scroll(int code);
    void on_horizontal_scroll(int code);
    void on_wheel(int delta);
    void on_focus(bool focused);
    void redraw_frame();
    void move_system_caret();

    // ---- text_painting.cpp
    bool is_right_aligned() const;
    int line_origin(std::string_view text) const;
    int x_of(std::string_view text, int column) const;
    RECT band_of(int first_row, int last_row) const;
    void invalidate_lines(int first, int last);
    void invalidate_selection();
    ControlColors select_colors(HDC dc);
    void paint();
    void print(HDC dc);  // as paint draws, into another device context
    void paint_rows(HDC dc);
    void draw_text(HDC dc, int row, const RECT& area) const;
    void paint_row(HDC dc, int row, const ControlColors& colors);
    void erase(HDC dc);
    bool paint_themed_frame(WPARAM region);

    // ---- text_mouse.cpp
    void on_mouse(UINT message, WPARAM keys, LPARAM point);
    bool accepts_mouse(UINT message, WPARAM keys);
    TextPosition hit_test(POINT point);
    void select_word(TextPosition place);

    HWND window_;
    wc_text_create_rec settings_;
    HFONT font_ = nullptr;
    CharacterWidths characters_;
    int line_height_ = 1;
    int widest_ = 1;

    RECT text_rect_{};
    int rows_ = 0;  // 0 until the window has a size
    int top_ = 0;
    int offset_ = 0;                  // pixels scrolled away from the side that the text is aligned to
    std::vector<std::string> lines_;  // those in view
    WrapTable wrap_;

    struct HeldInsertions {
        int depth = 0;
        int shown_top = 0;  // before the first
        bool pending = false;
    } held_;

    int anchor_ = 0;
    int caret_ = 0;
    POINT caret_point_{};
    bool focused_ = false;
    bool keep_offset_ = false;  // the user has scrolled away, and the next placing of the caret leaves it so
};

}  // namespace kov
