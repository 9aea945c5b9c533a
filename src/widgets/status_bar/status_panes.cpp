// Where the panes of a status window lie, and how they look.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "menus/status_bar/status_bar.h"
#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "runtime/text.h"
#include "widgets/fields/placement.h"
#include "widgets/status_bar/status_window.h"

namespace kov {
namespace {

constexpr int text_margin = 3;
constexpr UINT one_line = DT_NOPREFIX | DT_EXTERNALLEADING | DT_SINGLELINE | DT_VCENTER;

struct Borders {
    int horizontal = 0;
    int vertical = 0;
    int spacing = 0;
};

COLORREF color_for(HDC dc, unsigned flag_bits, COLORREF configured, int system_color) {
    const auto has = [&](StatusBarFlag flag) { return (flag_bits & static_cast<unsigned>(flag)) != 0; };
    const COLORREF color = has(StatusBarFlag::system_colors) ? GetSysColor(system_color) : configured;
    return has(StatusBarFlag::pure_colors) ? GetNearestColor(dc, color) : color;
}

void fill_polygon(HDC dc, COLORREF color, std::initializer_list<POINT> corners) {
    const Brush brush = mw_brush_acquire(color);
    const SelectedObject fill(dc, brush.get());
    const SelectedObject outline(dc, GetStockObject(NULL_PEN));
    Polygon(dc, corners.begin(), static_cast<int>(corners.size()));
}

}  // namespace

std::string_view wc_statusbar_indicator_word(int kind) {
    switch (kind) {
        case SBS_OVERLAY: return "OVR";
        case SBS_CAPS: return "CAP";
        case SBS_NUM: return "NUM";
        case SBS_SCROLL: return "SCR";
        default: return {};
    }
}

int wc_statusbar_rec::kind_of(int pane) const { return pane < std::ssize(kinds_) ? kinds_[size_t(pane)] : SBS_TEXT; }

TEXTMETRICA wc_statusbar_rec::text_metrics() const {
    const WindowDc dc(window_);
    const SelectedObject font(dc, font_);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics;
}

int wc_statusbar_rec::text_width(std::string_view text) const {
    return mw_text_extent(WindowDc(window_), text, {font_}).cx;
}

RECT wc_statusbar_rec::inner_rect() const {
    RECT area = client_rect(window_);
    InflateRect(&area, -border_, -border_);
    return area;
}

RECT wc_statusbar_rec::pane_rect(int pane) const {
    RECT area = inner_rect();
    if (paints_itself()) {
        if (pane > 0) area.left = edges_[size_t(pane - 1)] + 2 * border_ + 2;
        area.right = edges_[size_t(pane)];
    } else {
        SendMessageA(window_, SB_GETRECT, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(&area));
    }
    if (border_ == 0) area = {area.left, 0, area.right, client_rect(window_).bottom};
    return area;
}

std::pair<std::string_view, int> wc_statusbar_rec::pane_text(int pane) const {
    const std::optional<SectionColumns> columns = menu_sb_section_range(pane);
    if (!columns) return {};
    const std::string_view upto_end = std::string_view(text_).substr(0, size_t(columns->last + 1));
    return {upto_end.substr(std::min(size_t(columns->first), upto_end.size())), columns->first};
}

int wc_statusbar_rec::section_width(int kind, int characters) const {
    const std::string_view word = wc_statusbar_indicator_word(kind);
    const TEXTMETRICA metrics = text_metrics();
    const int cell = (metrics.tmAveCharWidth + metrics.tmMaxCharWidth) / 2;
    return (word.empty() ? characters * cell : text_width(word)) + 2 * text_margin;
}

// The sections before the message area are placed from the left and the others from the right; it takes the rest.
void wc_statusbar_rec::lay_out() {
    const sb_layout_rec* layout = menu_sb_current();
    if (!layout || layout->sections.empty()) return;
    const std::vector<sb_section_rec>& sections = layout->sections;
    Borders borders;
    SendMessageA(window_, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(&borders));
    const int grip = (wc_window_style(window_) & SBARS_SIZEGRIP) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int last_kind = sections.back().kind;
    const bool covers_grip = last_kind == SBS_MSGLINE || last_kind == SBS_TEXT;
    int right = client_rect(window_).right - borders.horizontal - (covers_grip ? 0 : grip);

    std::vector<int> edges(sections.size());
    int left = borders.horizontal;
    size_t elastic = 0;
    for (; elastic < sections.size() && sections[elastic].kind != SBS_MSGLINE; ++elastic) {
        edges[elastic] = std::min(left + section_width(sections[elastic].kind, sections[elastic].width) - 1, right);
        left = edges[elastic] + borders.spacing + 1;
    }
    for (size_t index = sections.size(); index-- > elastic;) {
        edges[index] = right >= left ? right : std::max(left - borders.spacing - 1, 0);
        right -= section_width(sections[index].kind, sections[index].width) + borders.spacing;
        if (index + 1 == sections.size() && last_kind == SBS_TEXT) right -= grip;
    }

    SendMessageA(window_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    kinds_.clear();
    for (const sb_section_rec& section : sections) {
        const WPARAM frame = border_ == 0 || section.kind == SBS_SEPARATOR ? SBT_NOBORDERS : 0;
        if (!paints_itself()) SendMessageA(window_, SB_SETTEXTA, kinds_.size() | SBT_OWNERDRAW | frame, 0);
        kinds_.push_back(section.kind);
    }
    InvalidateRect(window_, nullptr, TRUE);
}

void wc_statusbar_rec::invalidate_from(int column) const {
    RECT area = client_rect(window_);
    for (int pane = 0; pane < pane_count(); ++pane) {
        const auto [text, first] = pane_text(pane);
        if (first > column) break;
        area.left = pane_rect(pane).left;
        if (wc_statusbar_indicator_word(kind_of(pane)).empty())
            area.left += text_width(text.substr(0, size_t(column - first)));
    }
    InvalidateRect(window_, &area, TRUE);
}

int wc_statusbar_rec::column_at(POINT point) const {
    for (int pane = 0; pane < pane_count(); ++pane) {
        const RECT area = pane_rect(pane);
        if (!PtInRect(&area, point)) continue;
        const auto [text, first] = pane_text(pane);
        const int x = point.x - area.left - text_margin;
        if (x <= 0 || text.empty()) return 0;
        const WindowDc dc(window_);
        const SelectedObject font(dc, font_);
        return first + std::min(mw_text_index_at_x(dc, x, text), static_cast<int>(text.size()) - 1);
    }
    return -1;
}

void wc_statusbar_rec::draw_runs(HDC dc, int pane, const RECT& area) const {
    const auto [text, first] = pane_text(pane);
    const auto offset_of = [&](int column) { return std::min(size_t(std::max(column - first, 0)), text.size()); };
    for (size_t index = 0; index < runs_.size(); ++index) {
        const StatusRun& run = runs_[index];
        const size_t start = offset_of(run.start);
        const size_t end = index + 1 < runs_.size() ? offset_of(runs_[index + 1].start) : text.size();
        if (start == end) continue;
        RECT line = area;
        line.left += text_margin + mw_text_extent(dc, text.substr(0, start)).cx;
        SetBkMode(dc, run.background_mode);
        SetBkColor(dc, run.background);
        SetTextColor(dc, color_for(dc, run.flags, run.text, COLOR_BTNTEXT));
        if (line.left < line.right) mw_draw_text(dc, text.substr(start, end - start), line, one_line);
    }
}

void wc_statusbar_rec::draw_pane(HDC dc, int pane) const {
    if (pane < 0 || pane >= pane_count()) return;
    RECT area = pane_rect(pane);
    const SelectedPalette palette(dc);
    const SavedDc saved(dc);
    SelectObject(dc, font_);
    if (const std::string_view word = wc_statusbar_indicator_word(kind_of(pane)); word.empty()) {
        draw_runs(dc, pane, area);
    } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(trim(pane_text(pane).first).empty() ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        mw_draw_text(dc, word, area, one_line | DT_CENTER);
    }
}

void wc_statusbar_rec::draw_frame(HDC dc, const RECT& outer) const {
    COLORREF light = color_for(dc, settings_.flags, settings_.highlight, COLOR_BTNHIGHLIGHT);
    COLORREF dark = color_for(dc, settings_.flags, settings_.shadow, COLOR_BTNSHADOW);
    if ((settings_.flags & static_cast<unsigned>(StatusBarFlag::etched_in)) != 0) std::swap(light, dark);
    const auto [left, top, right, bottom] = outer;
    const POINT inner_top_right{right - border_, top + border_};
    const POINT inner_bottom_left{left + border_, bottom - border_};
    fill_polygon(dc, light,
                 {{left, bottom},
                  {left, top},
                  {right, top},
                  inner_top_right,
                  {left + border_, top + border_},
                  inner_bottom_left});
    fill_polygon(dc, dark,
                 {{left, bottom},
                  {right, bottom},
                  {right, top},
                  inner_top_right,
                  {right - border_, bottom - border_},
                  inner_bottom_left});
}

void wc_statusbar_rec::paint(HDC dc) const {
    const SelectedPalette palette(dc);
    for (int pane = 0; pane < pane_count(); ++pane) {
        // A common status bar's parts hold their frames; those of our own window lie around them.
        RECT outer = pane_rect(pane);
        if (paints_itself()) InflateRect(&outer, border_, border_);
        if (!RectVisible(dc, &outer)) continue;
        if (border_ > 0 && kind_of(pane) != SBS_SEPARATOR) draw_frame(dc, outer);
        draw_pane(dc, pane);
    }
}

}  // namespace kov
