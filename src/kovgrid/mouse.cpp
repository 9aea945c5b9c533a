#include "kovgrid/mouse.h"

#include <algorithm>
#include <utility>

#include "kovgrid/cells.h"
#include "kovgrid/geometry.h"
#include "kovgrid/mouse_selection.h"
#include "kovgrid/sizes.h"
#include "kovgrid/text_layout.h"

namespace kov::grid {
namespace {

constexpr int edge_reach = 4;
constexpr int lowest_label_row = 2;
constexpr int highest_position = 255;
constexpr UINT auto_scroll_interval_ms = 1;

UINT_PTR timer_id(const Grid& grid) { return reinterpret_cast<UINT_PTR>(grid.window); }

// The character of the host's text that the point is on.
int character_position(const Grid& grid, kg_cell_point cell, int x) {
    const auto* const answer =
        reinterpret_cast<const char*>(grid.ask_host(KG_HOST_CELL_TEXT, 0, KG_PACK_CELL(cell.row, cell.column)));
    const std::string text = answer ? answer : "";
    const SharedLook look = cell_at(grid, cell).look;
    const RECT rect = to_client(grid, cell_rect(grid, cell));
    const auto reaches = [&](const std::string& piece, int room) {
        return text_width(grid, cell, piece.c_str()) >= room;
    };
    size_t position = 0;
    if (look->has(KG_ALIGN_RIGHT)) {
        for (position = text.size(); position > 0 && !reaches(text.substr(position), rect.right - x);) --position;
    } else {
        const int room = x - rect.left + 4 * look->attr().margin;
        while (position < text.size() && position < highest_position && !reaches(text.substr(0, position + 1), room))
            ++position;
    }
    return static_cast<int>(std::min<size_t>(position, highest_position));
}

// The row or column whose end lies near the position.
std::optional<int> edge_near(const Direction& direction, int position) {
    const auto is_near = [&](int edge) { return std::abs(position - edge) < edge_reach; };
    const int index = direction.index_shown_at(position);
    if (is_near(direction.shown_end(index))) return index;
    if (index == 0 || !is_near(direction.shown_start(index))) return std::nullopt;
    return direction.fixed > 0 && is_near(direction.scroll_start()) ? direction.fixed - 1 : index - 1;
}

kg_hit hit_in_column_labels(Grid& grid, POINT point) {
    const bool drags_outside = grid.ask_host(KG_HOST_DRAG_OUTSIDE);
    if (reported_size(grid.rows.axis, 0) < lowest_label_row) return KG_HIT_CELL;
    if (!drags_outside && !grid.ask_host(KG_HOST_COLUMNS_MOVABLE)) return KG_HIT_CELL;
    if (const std::optional<int> column = edge_near(grid.columns, point.x)) {
        grid.tracking.index = *column;
        return grid.send(KGM_MAY_RESIZE_COLUMN, *column) ? KG_HIT_COLUMN_EDGE : KG_HIT_CELL;
    }
    const int column = grid.tracking.index = grid.columns.index_shown_at(point.x);
    return column != 0 && (drags_outside || grid.columns.scrolls(column)) ? KG_HIT_COLUMN_LABEL : KG_HIT_CELL;
}

kg_hit hit_at(Grid& grid, POINT point) {
    if (grid.edit.window && cell_under(grid, point) == grid.current) return KG_HIT_NONE;
    kg_hit hit = KG_HIT_CELL;
    if (point.y < grid.rows.data_start() && grid.has(KG_RESIZE_COLUMNS)) hit = hit_in_column_labels(grid, point);
    if (point.x >= grid.columns.data_start() || !grid.has(KG_RESIZE_ROWS)) return hit;
    const std::optional<int> row = edge_near(grid.rows, point.y);
    if (!row) return hit;
    grid.tracking.index = *row;
    return grid.send(KGM_MAY_RESIZE_ROW, *row) ? KG_HIT_ROW_EDGE : KG_HIT_CELL;
}

void test_hit(Grid& grid, POINT point) {
    grid.tracking.hit = hit_at(grid, from_client(grid, point));
    grid.send(KGM_CHOOSE_CURSOR, grid.tracking.hit);
}

// The label of the column being moved, as far as it is in the page.
RECT moved_label(const Grid& grid) {
    RECT label = cell_rect(grid, {grid.tracking.index, 0});
    const RECT page = page_rect(grid);
    label.left = std::max(label.left, page.left);
    label.right = std::min(label.right, page.right);
    return to_client(grid, label);
}

RECT outline_at(const Grid& grid, POINT corner, int width) {
    return {corner.x - width, corner.y, corner.x, corner.y + client_rect(grid.window).bottom};
}

void invert_lines(HWND window, std::initializer_list<POINT> points) {
    const WindowDc dc(window);
    const int mode = SetROP2(dc, R2_NOT);
    draw_lines(dc, GetStockObject(BLACK_PEN), points);
    SetROP2(dc, mode);
}

void invert_outline(const Grid& grid) {
    HWND window = grid.window;
    RECT box = outline_at(grid, {grid.tracking.position.x, 0}, grid.columns.axis.size(grid.tracking.index));
    if (grid.ask_host(KG_HOST_DRAG_OUTSIDE)) {
        window = GetParent(grid.window);
        box = to_window(outline_at(grid, grid.tracking.position, width_of(moved_label(grid))), grid.window, window);
    }
    invert_lines(window, {{box.left, box.top},
                          {box.left, box.bottom},
                          {box.right, box.bottom},
                          {box.right, box.top},
                          {box.left, box.top}});
}

// Draws the line or outline of the drag, or takes it away again.
void show_feedback(Grid& grid, bool show) {
    Tracking& tracking = grid.tracking;
    if (show && tracking.state == TrackState::column_size) show = grid.send(KGM_SHOW_RESIZE_LINE) != 0;
    if (std::exchange(tracking.line_shown, show) == show) return;
    const RECT client = client_rect(grid.window);
    const POINT at = tracking.position;
    if (tracking.state == TrackState::row_size) invert_lines(grid.window, {{0, at.y}, {client.right, at.y}});
    if (tracking.state == TrackState::column_size) invert_lines(grid.window, {{at.x, 0}, {at.x, client.bottom}});
    if (tracking.state == TrackState::column_move) invert_outline(grid);
}

void move_feedback(Grid& grid, POINT position) {
    show_feedback(grid, false);
    grid.tracking.position = position;
    show_feedback(grid, true);
}

RECT resized_cell(const Grid& grid, TrackState state) {
    const int index = grid.tracking.index;
    return cell_rect(grid, state == TrackState::row_size ? kg_cell_point{0, index} : kg_cell_point{index, 0});
}

// Where the line of a size stands before the drag moves it: at the row's or column's end.
POINT line_at_the_end(const Grid& grid, TrackState state) {
    const RECT cell = resized_cell(grid, state);
    return {to_client(grid, {cell.right, 0, cell.right, 0}).left, cell.bottom};
}

void begin_resizing(Grid& grid, TrackState state, POINT point) {
    const RECT cell = resized_cell(grid, state);
    const RECT limits = intersection({cell.left, cell.top, INT16_MAX, INT16_MAX}, client_rect(grid.window));
    const RECT on_screen = to_window(to_client(grid, limits), grid.window, HWND_DESKTOP);
    ClipCursor(&on_screen);
    grid.tracking.state = state;
    grid.tracking.mouse = point;
    move_feedback(grid, line_at_the_end(grid, state));
}

void begin_column_move(Grid& grid, POINT point) {
    test_hit(grid, point);
    grid.tracking.state = TrackState::column_move;
    grid.tracking.mouse = point;
    choose_cursor(grid, KG_HIT_COLUMN_LABEL);
    move_feedback(grid, {moved_label(grid).right, 0});
}

void drag_outline(Grid& grid, POINT point) {
    Tracking& tracking = grid.tracking;
    POINT shift{point.x - tracking.mouse.x, point.y - tracking.mouse.y};
    if (grid.ask_host(KG_HOST_DRAG_OUTSIDE)) {
        const HWND parent = GetParent(grid.window);
        const RECT room = to_window(client_rect(parent), parent, grid.window);
        const RECT box = outline_at(grid, tracking.position, width_of(moved_label(grid)));
        shift = {std::max(std::min(shift.x, room.right - box.right), room.left - box.left),
                 std::max(std::min(shift.y, room.bottom - box.bottom), room.top - box.top)};
    }
    tracking.mouse = {tracking.mouse.x + shift.x, tracking.mouse.y + shift.y};
    move_feedback(grid, {tracking.position.x + shift.x, tracking.position.y + shift.y});
}

void report_drop(const Grid& grid, POINT point) {
    const int column = grid.tracking.index;
    const RECT label = moved_label(grid);
    const int dx = grid.tracking.position.x - label.right, dy = grid.tracking.position.y;
    if (dx == 0 && dy == 0) return;
    const int leading_edge = (grid.has(KG_RIGHT_TO_LEFT) ? label.right - 1 : label.left) + dx;
    const int target = cell_under(grid, from_client(grid, {leading_edge, point.y})).column;

    RECT frame{};
    GetWindowRect(grid.window, &frame);
    const bool outside = point.x < 0 || point.y < 0 || point.x > width_of(frame) || point.y > height_of(frame);
    if (outside && grid.ask_host(KG_HOST_DRAG_OUTSIDE)) {
        grid.send(KGM_COLUMN_DROPPED, column + 1, MAKELPARAM(label.left + dx, label.top + dy));
    } else if (dx != 0) {
        grid.send(KGM_COLUMN_DROPPED, outside ? column + 1 : 0, MAKELPARAM(column, target));
    }
}

void report_new_size(const Grid& grid, TrackState state) {
    const int index = grid.tracking.index;
    const POINT line = grid.tracking.position;
    const RECT cell = to_client(grid, cell_rect(grid, {index, index}));
    if (state == TrackState::row_size) {
        grid.send(KGM_ROW_RESIZED, index, std::max(line.y - cell.top, 0L));
    } else {
        grid.send(KGM_COLUMN_RESIZED, index,
                  std::max(grid.has(KG_RIGHT_TO_LEFT) ? cell.right - line.x : line.x - cell.left, 0L));
    }
}

}  // namespace

void post_mouse_notice(const Grid& grid, kg_message notice, WPARAM keys, POINT point) {
    const POINT laid_out = from_client(grid, point);
    if (!is_on_a_cell(grid, laid_out)) return;
    const kg_cell_point cell = cell_under(grid, laid_out);
    const bool wants_position = (notice == KGM_BUTTON_DOWN || notice == KGM_BUTTON_UP) && grid.is_data(cell);
    const int position = wants_position ? character_position(grid, cell, point.x) : 0;
    grid.post(notice, static_cast<WPARAM>(cell.column) << 24 | static_cast<WPARAM>(position) << 16 | LOWORD(keys),
              cell.row);
}

void on_mouse_move(Grid& grid, POINT point) {
    switch (grid.tracking.state) {
        case TrackState::none: return test_hit(grid, point);
        case TrackState::row_size:
        case TrackState::column_size: return move_feedback(grid, point);
        case TrackState::column_move: return drag_outline(grid, point);
        case TrackState::drag_selection:
        case TrackState::added_selection:
            if (grid.has(KG_SELECT_BY_DRAG)) extend_selection_to(grid, from_client(grid, point));
            return;
        case TrackState::shift_selection: return;
    }
}

void on_button_down(Grid& grid, WPARAM keys, POINT point) {
    if (grid.tracking.state != TrackState::none) on_button_up(grid, point, true);  // its release went elsewhere
    SetCapture(grid.window);
    // What the press is on, whatever the last move said: a report of a move can come late.
    test_hit(grid, point);
    switch (grid.tracking.hit) {
        case KG_HIT_NONE: return;
        case KG_HIT_ROW_EDGE: return begin_resizing(grid, TrackState::row_size, point);
        case KG_HIT_COLUMN_EDGE: return begin_resizing(grid, TrackState::column_size, point);
        case KG_HIT_COLUMN_LABEL: return begin_column_move(grid, point);
        case KG_HIT_CELL: grid.tracking.state = begin_selecting(grid, keys, from_client(grid, point));
    }
    if (grid.tracking.state != TrackState::none)
        SetTimer(grid.window, timer_id(grid), auto_scroll_interval_ms, nullptr);
}

void on_button_up(Grid& grid, POINT point, bool cancelled) {
    KillTimer(grid.window, timer_id(grid));
    // A size or a column dragged ends where the button is let go, as the release reports: no move need have come
    // there before it. A size let go where it was taken stays as it was, however near the edge the press was.
    const TrackState dragged = grid.tracking.state;
    if (!cancelled && dragged == TrackState::column_move) on_mouse_move(grid, point);
    if (!cancelled && (dragged == TrackState::row_size || dragged == TrackState::column_size)) {
        const POINT pressed = grid.tracking.mouse;
        move_feedback(grid, point.x == pressed.x && point.y == pressed.y ? line_at_the_end(grid, dragged) : point);
    }
    show_feedback(grid, false);
    grid.tracking.hit = KG_HIT_NONE;
    const TrackState state = std::exchange(grid.tracking.state, TrackState::none);
    // Only now, when the drag has ended: losing the capture cancels one.
    if (GetCapture() == grid.window) ReleaseCapture();
    if (std::exchange(grid.tracking.paint_missed, false)) grid.invalidate();

    if (state == TrackState::row_size || state == TrackState::column_size) {
        ClipCursor(nullptr);
        if (!cancelled) report_new_size(grid, state);
    } else if (state == TrackState::column_move && !cancelled) {
        report_drop(grid, point);
    }
}

bool on_escape(Grid& grid) {
    const TrackState state = grid.tracking.state;
    if (state != TrackState::row_size && state != TrackState::column_size && state != TrackState::column_move)
        return false;
    on_button_up(grid, {}, true);
    return true;
}

void on_capture_lost(Grid& grid, HWND new_holder) {
    if (new_holder != grid.window && grid.tracking.state != TrackState::none) on_button_up(grid, {}, true);
}

void follow_cursor(Grid& grid) {
    POINT point{};
    if (grid.tracking.state == TrackState::none && GetCursorPos(&point) && ScreenToClient(grid.window, &point))
        test_hit(grid, point);
}

void on_auto_scroll_timer(Grid& grid) {
    POINT point{};
    if (GetCursorPos(&point) && ScreenToClient(grid.window, &point)) on_mouse_move(grid, point);
}

void choose_cursor(Grid& grid, WPARAM hit) {
    const char* shape = nullptr;
    if (hit == KG_HIT_ROW_EDGE) shape = IDC_SIZENS;
    if (hit == KG_HIT_COLUMN_EDGE) shape = IDC_SIZEWE;
    if (hit == KG_HIT_COLUMN_LABEL) shape = grid.tracking.state == TrackState::column_move ? IDC_CROSS : IDC_ARROW;
    const HCURSOR cursor = shape ? LoadCursorA(nullptr, shape) : nullptr;
    if (std::exchange(grid.tracking.cursor, cursor) != cursor) apply_cursor(grid);
}

void apply_cursor(const Grid& grid) {
    if (grid.tracking.cursor) {
        SetCursor(grid.tracking.cursor);
    } else {
        grid.ask_host(KG_HOST_SET_CURSOR);
    }
}

void apply_dragged_width(Grid& grid, int column, int width) {
    set_column_width(grid, column, width);
    for (const kg_cell_range& range : std::vector(grid.selections)) {
        if (range.top != 0) continue;
        const int last = std::min(range.right, grid.columns.axis.last());
        for (int other = std::max(range.left, grid.columns.labels); other <= last; ++other)
            set_column_width(grid, other, width);
    }
}

void apply_dragged_height(Grid& grid, int row, int height) {
    set_row_height(grid, row, height);
    for (const kg_cell_range& range : std::vector(grid.selections)) {
        if (range.left != 0) continue;
        const int last = std::min(range.bottom, grid.rows.axis.last());
        for (int other = std::max(range.top, grid.rows.labels); other <= last; ++other)
            set_row_height(grid, other, height);
    }
}

}  // namespace kov::grid

int KGTBLIsMoveResizing(HWND window) try {
    using namespace kov::grid;
    return with_grid(window, [](Grid& grid) { return grid.tracking.moves_columns(); });
} catch (...) {
    return {};
}
