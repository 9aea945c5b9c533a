#include "kovmfc/splitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "mswin/boundary.h"
#include "runtime/scope_guard.h"

namespace kov::mfc {
namespace {

constexpr int first_pane_id = 0xE900;
constexpr int max_side = 16;
constexpr int edge_width = 2;  // of the sunken edge around every pane
constexpr int fixed_splitter_flag = 129;

// With two decimals, and a point whatever the locale.
std::string in_cells(int pixels, int cell) {
    constexpr int hundred = 100;
    const auto hundredths = static_cast<std::int32_t>(std::lround(double{hundred} * pixels / std::max(cell, 1)));
    return std::to_string(hundredths / hundred) + "." + std::to_string(hundred + hundredths % hundred).substr(1);
}

}  // namespace

PanePlace PanePlace::of(const PaneElement& element) {
    const int index = static_cast<int>(&element - element.owner->panes);
    return {index / element.owner->columns, index % element.owner->columns};
}

std::optional<PanePlace> PanePlace::of(HWND pane) {
    const int index = GetDlgCtrlID(pane) - first_pane_id;
    if (index < 0 || index >= max_side * max_side) return std::nullopt;
    return PanePlace{index / max_side, index % max_side};
}

int PanePlace::control_id() const { return first_pane_id + row * max_side + column; }

int Division::start(int index) const {
    int position = origin_;
    for (int before = 0; before < index; ++before) position += size(before) + bar_width;
    return position;
}

std::optional<int> Division::index_at(int position) const {
    for (int index = 0; position >= 0 && index < count(); ++index) {
        if (position < end(index) + bar_width) return index;
    }
    return std::nullopt;
}

std::optional<int> Division::bar_at(int position) const {
    const std::optional<int> index = index_at(position);
    return index && *index + 1 < count() && position >= end(*index) ? index : std::nullopt;
}

// Every bar stays within reach, however much the panes before it want.
void Division::share(int origin, int length) {
    origin_ = origin;
    int rest = std::max(length - (count() - 1) * bar_width, 0);
    for (std::size_t index = 0; index < sizes_.size(); ++index) {
        sizes_[index] = index + 1 == sizes_.size() ? rest : std::min(wanted_[index], rest);
        rest -= sizes_[index];
    }
}

struct SmSplitterWnd::Tracking {
    Bars bars;
    POINT start;
    Outline row_outline{};
    Outline column_outline{};
};

SmSplitterWnd::SmSplitterWnd(SplitterWidget& widget, const runtime_service_table& table)
    : widget_(&widget),
      table_(table),
      rows_(std::clamp(widget.rows, 1, max_side)),
      columns_(std::clamp(widget.columns, 1, max_side)) {
    widget.splitter = this;
}

SmSplitterWnd::~SmSplitterWnd() {
    destroy_window();
    if (widget_) widget_->splitter = nullptr;
}

bool SmSplitterWnd::create_window() {
    if (handle()) return true;
    form_window_ = widget_->form_window;
    const PaneElement* element = widget_->outer_pane;
    SmSplitterWnd* outer = element ? element->owner->splitter : nullptr;
    HWND parent = outer ? outer->handle() : element ? nullptr : form_window_;
    if (!parent) return false;
    const PanePlace place = element ? PanePlace::of(*element) : PanePlace{};
    if (outer) DestroyWindow(outer->pane(place));
    create_plain(parent, WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT, place.control_id());
    if (!handle()) return false;

    apply_sizes();
    for (int row = 0; row < rows_.count(); ++row) {
        for (int column = 0; column < columns_.count(); ++column) blank_pane({row, column});
    }
    if (!outer) host_ = watch_screen_window(parent, handle(), table_);
    place_window(handle(), outer ? outer->pane_rect(place) : client_rect(parent));
    return true;
}

void SmSplitterWnd::destroy_window() {
    host_.reset();
    if (!handle()) return;
    SmSplitterWnd* outer = of<SmSplitterWnd>(GetParent(handle()));
    const std::optional<PanePlace> place = PanePlace::of(handle());
    destroy();
    if (outer && place) outer->blank_pane(*place);
}

void SmSplitterWnd::forget_widget() {
    widget_->splitter = nullptr;
    widget_ = nullptr;
    if (!handle()) delete this;
}

HWND SmSplitterWnd::replace_pane(PanePlace place, const char* window_class, DWORD extended_style) {
    if (HWND old = pane(place)) DestroyWindow(old);
    const RECT rect = pane_rect(place);
    return CreateWindowExA(extended_style, window_class, "", WS_CHILD | WS_VISIBLE, rect.left, rect.top, width_of(rect),
                           height_of(rect), handle(), child_id(place.control_id()), table_.context->instance, nullptr);
}

int SmSplitterWnd::item_size(int item, int index) const {
    const char* text = table_.get_size_item(widget_->object, item, index, 0);
    if (!text) return -1;
    px_size_rec size{};
    table_.parse_size(&size, text);
    int pixels = 0;
    const bool vertical = item == KOVMFC_ITEM_ROW_HEIGHT;
    return table_.size_to_pixels(widget_->form, 0, 0, &size, vertical, &pixels) == 0 ? pixels : -1;
}

void SmSplitterWnd::apply_sizes() {
    for (int row = 0; row < rows_.count(); ++row) rows_.want(row, item_size(KOVMFC_ITEM_ROW_HEIGHT, row));
    for (int column = 0; column < columns_.count(); ++column) {
        columns_.want(column, item_size(KOVMFC_ITEM_COLUMN_WIDTH, column));
    }
}

void SmSplitterWnd::write_sizes() const {
    if (!handle()) return;  // the panes have no sizes yet
    const auto write = [&](const Division& division, int item, int cell) {
        for (int index = 0; index < division.count(); ++index) {
            if (item_size(item, index) == division.size(index)) continue;
            table_.set_size_item(&widget_->object, item, index, in_cells(division.size(index), cell).c_str(), 0);
        }
    };
    const SIZE cell = form_cell(table_, widget_->form);
    write(rows_, KOVMFC_ITEM_ROW_HEIGHT, cell.cy);
    write(columns_, KOVMFC_ITEM_COLUMN_WIDTH, cell.cx);
}

RECT SmSplitterWnd::pane_rect(PanePlace place) const {
    return {columns_.start(place.column), rows_.start(place.row), columns_.end(place.column), rows_.end(place.row)};
}

void SmSplitterWnd::lay_out() {
    if (!handle()) return;
    // The edge of a nested splitter is that of the pane it lies in.
    const RECT inside = inflated(client_rect(handle()), of<SmSplitterWnd>(GetParent(handle())) ? 0 : -edge_width);
    rows_.share(inside.top, height_of(inside));
    columns_.share(inside.left, width_of(inside));
    bool moved = false;
    for (int row = 0; row < rows_.count(); ++row) {
        for (int column = 0; column < columns_.count(); ++column) {
            if (HWND window = pane({row, column})) moved |= place_window(window, pane_rect({row, column}));
        }
    }
    if (moved) RedrawWindow(handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool SmSplitterWnd::locate(POINT point, SIZE cell, PaneCorner& corner) const {
    point = mapped(point, form_window_, handle());
    const std::optional<int> row = rows_.index_at(point.y);
    const std::optional<int> column = columns_.index_at(point.x);
    if (!row || !column) return false;
    corner = {*row, static_cast<float>(point.y - rows_.start(*row)) / static_cast<float>(cell.cy), *column,
              static_cast<float>(point.x - columns_.start(*column)) / static_cast<float>(cell.cx)};
    return true;
}

void SmSplitterWnd::paint(HDC dc) const {
    const int saved = SaveDC(dc);
    const ScopeExit restore([&] { RestoreDC(dc, saved); });
    for (int row = 0; row < rows_.count(); ++row) {
        for (int column = 0; column < columns_.count(); ++column) {
            RECT edge = inflated(pane_rect({row, column}), edge_width);
            DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
            ExcludeClipRect(dc, edge.left, edge.top, edge.right, edge.bottom);
        }
    }
    const RECT area = client_rect(handle());
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
}

bool SmSplitterWnd::is_fixed() const {
    return widget_ && table_.has_presentation_flag(widget_->object, fixed_splitter_flag) &&
           !table_.screen_is_hidden(widget_->screen);
}

void SmSplitterWnd::track(POINT pointer) {
    const RECT area = client_rect(handle());
    const auto show = [&](Outline& outline, RECT bar) {
        IntersectRect(&bar, &bar, &area);
        outline.move_to(mapped(bar, handle(), nullptr));
    };
    if (const std::optional<int> row = tracking_->bars.row) {
        const int top = rows_.end(*row) + pointer.y - tracking_->start.y;
        show(tracking_->row_outline, {0, top, area.right, top + Division::bar_width});
    }
    if (const std::optional<int> column = tracking_->bars.column) {
        const int left = columns_.end(*column) + pointer.x - tracking_->start.x;
        show(tracking_->column_outline, {left, 0, left + Division::bar_width, area.bottom});
    }
}

void SmSplitterWnd::end_tracking(POINT pointer) {
    const Bars bars = tracking_->bars;
    const POINT by{pointer.x - tracking_->start.x, pointer.y - tracking_->start.y};
    tracking_.reset();
    ReleaseCapture();
    move_bars(bars, by);
}

void SmSplitterWnd::move_bars(Bars bars, POINT by) {
    if (bars.row) rows_.want(*bars.row, rows_.size(*bars.row) + by.y);
    if (bars.column) columns_.want(*bars.column, columns_.size(*bars.column) + by.x);
    lay_out();
}

Answer SmSplitterWnd::on_set_cursor(const Message& message) const {
    POINT pointer{};
    GetCursorPos(&pointer);
    const Bars bars = bars_at(mapped(pointer, nullptr, handle()));
    if (reinterpret_cast<HWND>(message.wparam) != handle() || !bars || is_fixed()) return std::nullopt;
    SetCursor(LoadCursorA(nullptr, !bars.row ? IDC_SIZEWE : !bars.column ? IDC_SIZENS : IDC_SIZEALL));
    return TRUE;
}

Answer SmSplitterWnd::on_message(const Message& message) {
    switch (message.id) {
        case WM_SIZE: lay_out(); return 0;
        case WM_ERASEBKGND: return TRUE;
        case WM_PAINT: paint(Painting(handle())); return 0;
        // Printed with the screen's window, the bars come into view with it.
        case WM_PRINTCLIENT: paint(reinterpret_cast<HDC>(message.wparam)); return 0;
        case WM_NCHITTEST: return is_fixed() ? HTNOWHERE : HTCLIENT;
        case WM_SETCURSOR: return on_set_cursor(message);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (const Bars bars = bars_at(point_of(message))) {
                SetCapture(handle());
                tracking_ = std::make_unique<Tracking>(bars, point_of(message));
                track(point_of(message));
            }
            return 0;
        case WM_MOUSEMOVE:
            if (tracking_) track(point_of(message));
            return 0;
        case WM_LBUTTONUP:
            if (tracking_) end_tracking(point_of(message));
            return 0;
        case WM_CAPTURECHANGED: tracking_.reset(); return 0;
        default: return std::nullopt;
    }
}

// A blank pane is as if it were not there: the screen's window paints it and gets its mouse input.
Answer SmSplitterWnd::on_blank_pane_message(HWND pane, const Message& message) {
    if (message.id >= WM_MOUSEMOVE && message.id <= WM_MBUTTONDBLCLK) {
        const POINT point = mapped(point_of(message), pane, form_window_);
        return SendMessageA(form_window_, message.id, message.wparam, MAKELPARAM(point.x, point.y));
    }
    if (message.id != WM_ERASEBKGND) return std::nullopt;
    // Printed onto a sheet, it keeps what the sheet shows there, the screen's window printed beneath it.
    const auto dc = reinterpret_cast<HDC>(message.wparam);
    if (WindowFromDC(dc) != pane) return TRUE;
    RECT area{};
    GetClipBox(dc, &area);
    area = mapped(area, pane, form_window_);
    RedrawWindow(form_window_, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

LRESULT SmSplitterWnd::blank_pane_procedure(HWND pane, UINT id, WPARAM wparam, LPARAM lparam) {
    SmSplitterWnd* splitter = of<SmSplitterWnd>(GetParent(pane));
    const Answer answer = splitter ? mw_within_boundary(
                                         [&] {
                                             return splitter->on_blank_pane_message(pane, {id, wparam, lparam});
                                         },
                                         Answer())
                                   : std::nullopt;
    return answer ? *answer : DefWindowProcA(pane, id, wparam, lparam);
}

}  // namespace kov::mfc
