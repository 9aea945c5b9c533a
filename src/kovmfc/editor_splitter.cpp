// The splitter of a screen that is being edited: it and its panes can be selected.
#include "kovmfc/splitter.h"
#include "mswin/boundary.h"
#include "runtime/display_hook.h"

namespace kov {
namespace mfc {
namespace {

// An editor hears of a bar's drag as of the rearranging of a grid's columns.
constexpr unsigned before_resize_notice = PX_EV_GRID_COLUMNS_CHANGING.code;
constexpr unsigned after_resize_notice = PX_EV_GRID_COLUMNS_CHANGED.code;
constexpr int handle_size = 7;
constexpr int focus_frame_insets[] = {2, 3, 4};

class SmZxSplitterWnd : public SmSplitterWnd {
public:
    SmZxSplitterWnd(SplitterWidget& widget, const runtime_service_table& table, const EditorCallbacks& editor)
        : SmSplitterWnd(widget, table), editor_(editor) {}

private:
    screen_rec* screen() const { return widget() ? widget()->screen : nullptr; }
    bool may_select() const { return screen() && !editor_.is_busy(0, 0, 0); }

    bool is_selected(const void* target) const {
        void* state = table().find_attribute(screen(), KOVMFC_ATTRIBUTE_EDITOR_STATE);
        return state && editor_.is_selected(state, target);
    }

    void select(int kind, const void* target, const Message& click) const {
        editor_.select(kind, target, click.wparam & MK_SHIFT, click.wparam & MK_CONTROL);
    }

    const PaneElement* element_of(HWND pane) const {
        const PanePlace place = PanePlace::of(pane).value_or(PanePlace{});
        return &widget()->panes[place.row * widget()->columns + place.column];
    }

    void move_bars(Bars bars, POINT by) override {
        if (!screen()) return;
        const auto notify = table().screen_is_hidden(screen()) ? *table().display_hook : nullptr;
        if (notify) notify(before_resize_notice, 0, screen());
        SmSplitterWnd::move_bars(bars, by);
        if (notify) notify(after_resize_notice, rearranged_by_user, screen());
    }

    // A square at either end of each bar and one in its middle, on the device context of `target`.
    void draw_handles(HDC dc, HWND target) const {
        const auto draw = [&](const Division& division, int length, bool across) {
            for (int index = 0; index + 1 < division.count(); ++index) {
                const int bar = division.end(index) + (Division::bar_width - handle_size) / 2;
                for (const int along : {1, (length - handle_size) / 2, length - handle_size - 1}) {
                    const POINT corner = across ? POINT{along, bar} : POINT{bar, along};
                    const RECT square = mapped(rect_at(corner, {handle_size, handle_size}), handle(), target);
                    FillRect(dc, &square, GetSysColorBrush(COLOR_3DDKSHADOW));
                }
            }
        };
        const RECT area = client_rect(handle());
        draw(columns(), area.bottom, false);
        draw(rows(), area.right, true);
    }

    void paint(HDC dc) const override {
        SmSplitterWnd::paint(dc);
        for (const SmZxSplitterWnd* each = this; each; each = of<SmZxSplitterWnd>(GetParent(each->handle()))) {
            if (each->screen() && each->is_selected(each->widget()->object)) each->draw_handles(dc, handle());
        }
    }

    void paint_pane(HWND pane) const {
        const Painting dc(pane);
        if (!screen() || !is_selected(element_of(pane))) return;
        for (const int inset : focus_frame_insets) {
            const RECT frame = inflated(client_rect(pane), -inset);
            DrawFocusRect(dc, &frame);
        }
    }

    Answer on_message(const Message& message) override {
        if (message.id == WM_LBUTTONDOWN && !is_tracking() && bars_at(point_of(message)) && may_select()) {
            select(KOVMFC_SELECT_SPLITTER, widget()->object, message);
        }
        return SmSplitterWnd::on_message(message);
    }

    Answer on_blank_pane_message(HWND pane, const Message& message) override {
        if (message.id == WM_PAINT) {
            paint_pane(pane);
        } else if (message.id == WM_LBUTTONDOWN && may_select()) {
            select(KOVMFC_SELECT_PANE, element_of(pane), message);
        } else {
            return SmSplitterWnd::on_blank_pane_message(pane, message);
        }
        return 0;
    }

    EditorCallbacks editor_;
};

}  // namespace
}  // namespace mfc

int sm_PxMwZxSplitterCreateExt(SplitterWidget* widget, runtime_service_table* table,
                               const EditorCallbacks* editor) try {
    return mw_within_boundary(
        [&] {
            new mfc::SmZxSplitterWnd(*widget, *table, *editor);  // which enters itself into the widget that owns it
            return 0;
        },
        -1);
} catch (...) {
    return {};
}

void sm_PxMwZxSplitterSelect(const EditorReference* reference, runtime_service_table*) try {
    const bool whole = reference->kind == KOVMFC_REFERENCE_SPLITTER;
    const auto* element = whole ? nullptr : static_cast<const PaneElement*>(reference->target);
    const mfc::SmSplitterWnd* splitter =
        (whole ? static_cast<const SplitterWidget*>(reference->target) : element->owner)->splitter;
    if (!splitter || !splitter->handle()) return;
    if (HWND window = whole ? splitter->handle() : splitter->pane(mfc::PanePlace::of(*element))) {
        InvalidateRect(window, nullptr, TRUE);
    }
} catch (...) {
}

}  // namespace kov
