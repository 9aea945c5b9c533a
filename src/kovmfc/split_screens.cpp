// Screens that are split, and screens that are shown in panes.
#include <kov/keys.h>

#include "kovmfc/splitter.h"
#include "mswin/boundary.h"

namespace kov {
namespace mfc {
namespace {

constexpr char screen_window_class[] = "kovform";

class ScreenWindow : public Window {
public:
    ScreenWindow(HWND window, HWND splitter, const runtime_service_table& table) : splitter_(splitter), table_(table) {
        attach(window);
    }
    ~ScreenWindow() override { detach(); }

private:
    bool host_is(unsigned flag) const { return (table_.context->flags & flag) != 0; }
    screen_rec* screen() const { return table_.window_object(KOVMFC_WINDOW_SCREEN, handle()); }

    // The screen in one of its panes that is activated in place of a split screen; null for none.
    screen_rec* activated_in_place_of(screen_rec* screen) const {
        const auto hook = *table_.widget_hook;
        return hook && hook(KOVMFC_WIDGET_ACTIVATE, 0, &screen) == 0 ? screen : nullptr;
    }

    void activate() const {
        screen_rec* own = screen();
        const screen_rec* current = table_.current_screen();
        if (!own || own == current || table_.screen_is_hidden(own) || activated_in_place_of(own) == current) return;
        table_.reset_focus(table_.form_of_object(KOVMFC_FORM_OF_SCREEN, own));
        if (!host_is(KOVMFC_CONTEXT_DESTROYING)) table_.queue_goto_screen(own);
    }

    void request_close() const {
        const screen_rec* own = screen();
        const screen_rec* current = table_.current_screen();
        if (!own || !current || (own != current && !table_.screens_in_one_group(own, current))) return;
        activate();
        table_.queue_key(CLWIN);
    }

    Answer on_message(const Message& message) override {
        constexpr WPARAM command_mask = 0xFFF0;
        switch (message.id) {
            case WM_SYSCOMMAND:
                if ((message.wparam & command_mask) != SC_CLOSE) break;
                request_close();
                return 0;
            case WM_MDIACTIVATE:
                if (reinterpret_cast<HWND>(message.lparam) != handle() || host_is(KOVMFC_CONTEXT_ACTIVATING)) break;
                if (!screen() || table_.screen_is_hidden(screen())) break;
                activate();
                return 0;
            case WM_NCACTIVATE:
                if (message.wparam && !host_is(KOVMFC_CONTEXT_ACTIVATING)) activate();
                return (table_.in_mdi_client(handle()) ? DefMDIChildProcA : DefWindowProcA)(
                    handle(), message.id, message.wparam, message.lparam);
            case WM_ENTERSIZEMOVE: being_sized_ = true; break;
            case WM_EXITSIZEMOVE: being_sized_ = false; [[fallthrough]];
            case WM_SIZE:
                if (!being_sized_ && !IsIconic(handle())) place_window(splitter_, client_rect(handle()));
                break;
            default: break;
        }
        return std::nullopt;
    }

    HWND splitter_;
    const runtime_service_table& table_;
    bool being_sized_ = false;
};

BOOL CALLBACK lay_out_splitter(HWND window, LPARAM) try {
    if (SmSplitterWnd* splitter = Window::of<SmSplitterWnd>(window)) splitter->lay_out();
    return TRUE;
} catch (...) {
    return FALSE;
}

PaneCorner unsplit_corner(POINT point, SIZE cell) {
    constexpr int margin = 2;
    return {.y = static_cast<float>(point.y - margin) / static_cast<float>(cell.cy),
            .x = static_cast<float>(point.x - margin) / static_cast<float>(cell.cx)};
}

}  // namespace

std::unique_ptr<Window> watch_screen_window(HWND screen_window, HWND splitter, const runtime_service_table& table) {
    return std::make_unique<ScreenWindow>(screen_window, splitter, table);
}

}  // namespace mfc

using namespace mfc;

void sm_PxMwRegisterSplitter(HINSTANCE instance, runtime_service_table* table) try {
    const WNDCLASSA description{.style = CS_DBLCLKS,
                                .lpfnWndProc = SmSplitterWnd::blank_pane_procedure,
                                .hInstance = instance,
                                .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                .lpszClassName = blank_pane_class};
    RegisterClassA(&description);
    table->install_widget_handler();
} catch (...) {
}

int sm_PxMwSplitterCreateExt(SplitterWidget* widget, runtime_service_table* table) try {
    return mw_within_boundary(
        [&] {
            new SmSplitterWnd(*widget, *table);  // which enters itself into the widget that owns it
            return 0;
        },
        -1);
} catch (...) {
    return {};
}

void sm_PxMwSplitterDestroyExt(SplitterWidget* widget) try { delete widget->splitter; } catch (...) {
}

int sm_PxMwSplitterCreate(SplitterWidget* widget) try {
    return mw_within_boundary([&] { return widget->splitter && widget->splitter->create_window() ? 0 : -1; }, -1);
} catch (...) {
    return {};
}

void sm_PxMwSplitterDestroy(int keep, SplitterWidget* widget) try {
    if (!widget->splitter) return;
    if (keep) return widget->splitter->forget_widget();
    widget->splitter->destroy_window();
} catch (...) {
}

HWND sm_PxMwSplitterCreateFIP(screen_rec* screen, HWND* pane_window, runtime_service_table* table) try {
    const auto* element = static_cast<const PaneElement*>(table->find_attribute(screen, KOVMFC_ATTRIBUTE_PANE));
    SmSplitterWnd* splitter = element ? element->owner->splitter : nullptr;
    if (!splitter || !splitter->handle()) return nullptr;
    HWND window = splitter->replace_pane(PanePlace::of(*element), screen_window_class);
    if (!window) return nullptr;
    *pane_window = window;
    table->register_form(element->owner->form, KOVMFC_REGISTRY_GEOMETRY);
    return window;
} catch (...) {
    return {};
}

int sm_PxMwSplitterDestroyFIP(HWND screen_window) try {
    SmSplitterWnd* splitter = Window::of<SmSplitterWnd>(GetParent(screen_window));
    const std::optional<PanePlace> place = PanePlace::of(screen_window);
    if (!splitter || !place) return 0;
    splitter->blank_pane(*place);
    return 1;
} catch (...) {
    return {};
}

int sm_PxMwSplitterGetPane(PaneRequest* request, runtime_service_table* table) try {
    const auto* rect = static_cast<const RECT*>(table->find_attribute(request->object, KOVMFC_ATTRIBUTE_RECTANGLE));
    const px_form_rec* form = rect ? table->form_of_object(KOVMFC_FORM_OF_SCREEN, request->screen) : nullptr;
    if (!form) return 0;
    const SIZE cell = form_cell(*table, form);
    if (!request->splitter) {
        request->top_left = unsplit_corner({rect->left, rect->top}, cell);
        request->bottom_right = unsplit_corner({rect->right, rect->bottom}, cell);
        return 1;
    }
    const SmSplitterWnd* splitter = request->splitter->splitter;
    return splitter && splitter->locate({rect->left, rect->top}, cell, request->top_left) &&
           splitter->locate({rect->right, rect->bottom}, cell, request->bottom_right);
} catch (...) {
    return {};
}

int sm_PxMwSplitterRecalcLayout(screen_rec* screen, runtime_service_table* table) try {
    const auto* widget = static_cast<const SplitterWidget*>(table->find_attribute(screen, KOVMFC_ATTRIBUTE_SPLITTER));
    if (!widget || !widget->splitter || !widget->splitter->handle()) return -1;
    HWND outermost = widget->splitter->handle();
    for (HWND window = outermost; window; window = GetAncestor(window, GA_PARENT)) {
        if (Window::of<SmSplitterWnd>(window)) outermost = window;
    }
    EnumChildWindows(GetParent(outermost), lay_out_splitter, 0);
    return 0;
} catch (...) {
    return {};
}

int sm_PxMwSplitterGetSizes(SplitterWidget* widget) try {
    return mw_within_boundary(
        [&] {
            if (!widget->splitter) return -1;
            widget->splitter->write_sizes();
            return 0;
        },
        -1);
} catch (...) {
    return {};
}

int sm_PxMwSplitterSetSizes(SplitterWidget* widget) try {
    if (!widget->splitter) return -1;
    widget->splitter->apply_sizes();
    widget->splitter->lay_out();
    return 0;
} catch (...) {
    return {};
}

}  // namespace kov
