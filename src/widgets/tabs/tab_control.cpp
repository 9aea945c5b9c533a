// The window of a tab control. It only mirrors the screen manager's cards: a click on a tab is reported like any other,
// and the tab changes when the screen manager raises the card.
#include "widgets/tabs/tab_control.h"

#include <windows.h>

#include <commctrl.h>

#include <bit>
#include <map>
#include <utility>

#include "menus/tabs/tab.h"
#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/text.h"
#include "mswin/host_codes.h"
#include "mswin/input/mouse.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "mswin/shell_hooks.h"
#include "objects/presentation.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "runtime/boundary.h"
#include "runtime/text.h"
#include "screen/cursor/mnemonic.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"
#include "widgets/fields/subclass.h"
#include "widgets/graphs/graph.h"
#include "widgets/tabs/stacking.h"

namespace kov {
namespace {

constexpr INT_PTR tab_control_id = -4;
constexpr int image_size = 22;
constexpr int no_image = -1;
constexpr UINT repaint_tab_row = WM_USER + 60;
// Counted as erased already when the whole frame is painted.
constexpr int whole_frame_erases = 2;

using ImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, HandleDeleter<ImageList_Destroy>>;

LRESULT CALLBACK tab_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class TabControl : public wc_graph_node {
public:
    bool prints_as_it_paints() const override { return true; }

    int open() override {
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (px_widget_suppressed(*widget) ? 0 : WS_VISIBLE);
        constexpr int first_size = 100;
        window = CreateWindowExA(0, WC_TABCONTROLA, "", style, 0, 0, first_size, first_size, screen_window().window,
                                 reinterpret_cast<HMENU>(tab_control_id), mw_context().instance, nullptr);
        if (!window) return px_no_object;
        wc_subclass_window(window, *this, tab_procedure);
        mw_tooltip_add_window(*this);
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        for (const tab_card_rec* card : cards().cards) {
            if (card->shown_index != no_card) insert_tab(*card, card->shown_index);
        }
        select_current_tab();
        px_widget_post_change(box(), WidgetChange::window_order);
        px_send(MW_HOST_WIDGET_WINDOW_CREATED, 0, *this);
        return px_ok;
    }

    void close() override {
        if (window) TabCtrl_SetImageList(window, nullptr);
    }

    void get_geometry(WidgetGeometry& geometry) const override {
        wc_graph_node::get_geometry(geometry);
        if (!window) return;
        const RECT outer = client_rect(window);
        const RECT inner = display_area();
        geometry.leading_margins = {inner.left, inner.top};
        geometry.trailing_margins = {outer.right - inner.right, outer.bottom - inner.bottom};
    }

    void apply_changes(Flags<WidgetChange> changes) override {
        if (changes.has(WidgetChange::visibility)) {
            for (const tab_card_rec* card : cards().cards) wc_show_card_widgets(*card);
        }
        wc_graph_node::apply_changes(changes);
    }

    TooltipTarget tooltip_target(HWND, POINT point) const override {
        const int index = tab_at(point);
        for (const tab_card_rec* card : cards().cards) {
            if (index >= 0 && card->shown_index == index) return {card->widget, 0, tab_rect(index)};
        }
        return {&box(), 0, display_area()};
    }

    // What the cards have, in the control's client coordinates.
    RECT display_area() const {
        RECT area = client_rect(window);
        TabCtrl_AdjustRect(window, FALSE, &area);
        return area;
    }

    void insert_tab(const tab_card_rec& card, int index) { write_tab(TCM_INSERTITEMW, card, index); }

    void update_tab(const tab_card_rec& card) {
        if (card.shown_index != no_card) write_tab(TCM_SETITEMW, card, card.shown_index);
    }

    void move_tab(const tab_card_rec& card, int index) {
        for (int old_index = 0; old_index < TabCtrl_GetItemCount(window); ++old_index) {
            TCITEMW item{.mask = TCIF_PARAM};
            SendMessageW(window, TCM_GETITEMW, static_cast<WPARAM>(old_index), reinterpret_cast<LPARAM>(&item));
            if (item.lParam != reinterpret_cast<LPARAM>(&card)) continue;
            TabCtrl_DeleteItem(window, old_index);
            return insert_tab(card, index);
        }
    }

    void show_current_card() {
        select_current_tab();
        if (std::exchange(shown_card_, current_card()) == current_card()) return;
        wc_order_windows(*form->screen);
        invalidate();
    }

    // A click beside or below the tabs counts for the tab in its column.
    int index_at_cursor() const {
        if (TabCtrl_GetItemCount(window) == 0) return 0;
        const POINTS at = std::bit_cast<POINTS>(GetMessagePos());
        POINT point{at.x, at.y};
        ScreenToClient(window, &point);
        if (const int index = tab_at(point); index >= 0) return index;
        const RECT first = tab_rect(0);
        return tab_at({std::max(point.x, first.left), (first.top + first.bottom) / 2});
    }

    std::optional<LRESULT> handle(const WindowMessage& event) {
        switch (event.message) {
            case WM_PAINT: paint(event); return 0;
            case WM_PRINTCLIENT: print(event); return 0;
            // The control erases its tabs without painting them when only its frame was invalid.
            // The repaint that this posts covers the erasing that follows, which then posts none of its own.
            case WM_NCPAINT:
                if (event.wparam == 1) {
                    erase_count_ = whole_frame_erases;
                    PostMessageA(window, repaint_tab_row, 0, 0);
                }
                break;
            case WM_ERASEBKGND:
                if (erase_count_++ == 1) PostMessageA(window, repaint_tab_row, 0, 0);
                break;
            case repaint_tab_row: invalidate_tab_row(); return 0;
            case WM_INITMENU: mw_hooks.edit_menu_update(reinterpret_cast<HMENU>(event.wparam)); return 0;
            case WM_NOTIFY: return mw_tooltip_get_text(event) ? std::optional<LRESULT>(TRUE) : std::nullopt;
            case WM_RBUTTONUP: return 0;
            case WM_CONTEXTMENU: mw_field_mouse(*this, {window, WM_RBUTTONDOWN, MK_RBUTTON, event.lparam}); return 0;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN: on_mouse(event); return 0;
            default: break;
        }
        return std::nullopt;
    }

private:
    const tab_control_rec& cards() const { return tab_make_control_record(box()); }
    const tab_card_rec* current_card() const { return cards().card(cards().current); }

    int tab_at(POINT point) const {
        TCHITTESTINFO test{point};
        return TabCtrl_HitTest(window, &test);
    }

    RECT tab_rect(int index) const {
        RECT area{};
        TabCtrl_GetItemRect(window, index, &area);
        return area;
    }

    void select_current_tab() const {
        const int index = current_card() ? current_card()->shown_index : no_card;
        if (TabCtrl_GetCurSel(window) != index) TabCtrl_SetCurSel(window, index);
    }

    // An image list makes every tab as high as its images, so there is none until a card has a picture.
    int image_of(const tab_card_rec& card) {
        const std::string name(scr_px_flag_get(*card.widget, PxSetting::active_picture));
        if (name.empty()) return no_image;
        const auto [entry, is_new] = image_indexes_.try_emplace(name, no_image);
        const Bitmap bitmap = is_new ? mw_picture_to_bitmap(name, {image_size, image_size}) : nullptr;
        if (bitmap && !images_) {
            images_.reset(ImageList_Create(image_size, image_size, ILC_COLOR24, 2, 2));
            TabCtrl_SetImageList(window, images_.get());
        }
        if (bitmap) entry->second = ImageList_Add(images_.get(), bitmap.get(), nullptr);
        return entry->second;
    }

    void write_tab(UINT message, const tab_card_rec& card, int index) {
        const element_rec& title = card.widget->first();
        const std::string text = px_field_text_copy(title);
        const std::string caption = mw_label_mnemonic(text, scr_field_text_offset(title, text));
        std::wstring wide = mw_multibyte_to_wide(mw_text_code_page(), trim(caption));
        TCITEMW item{.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM,
                     .pszText = wide.data(),
                     .iImage = image_of(card),
                     .lParam = reinterpret_cast<LPARAM>(&card)};
        SendMessageW(window, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }

    void invalidate_tab_row() const {
        const RECT row{0, 0, client_rect(window).right, tab_rect(0).bottom};
        InvalidateRect(window, &row, FALSE);
    }

    void on_mouse(const WindowMessage& event) {
        mw_tooltip_relay_mouse(event);
        if (event.message == WM_LBUTTONDOWN || event.message == WM_RBUTTONDOWN) mw_hooks.combo_close_drop_down();
        wc_call_previous(event);
        mw_field_mouse(*this, event);
    }

    // The card's lines and boxes go over the control's body, and its transparent windows over those.
    void paint(const WindowMessage& event) {
        erase_count_ = 0;
        RECT damage{};
        GetUpdateRect(window, &damage, FALSE);
        wc_call_previous(event);
        const tab_card_rec* card = current_card();
        if (!card || tab_widget_hidden(box())) return;

        InvalidateRect(window, &damage, FALSE);
        PAINTSTRUCT painting;
        BeginPaint(window, &painting);
        mw_paint_per_monitor(painting, [&](HDC dc, const RECT&) { draw_graphs(dc, *card); });
        EndPaint(window, &painting);
        for (const object_rec* member : card->members) {
            for (const HWND over : wc_windows_of(*member)) {
                if ((GetWindowLongA(over, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0) InvalidateRect(over, nullptr, FALSE);
            }
        }
    }

    void print(const WindowMessage& event) const {
        wc_call_previous(event);
        const tab_card_rec* card = current_card();
        if (card && !tab_widget_hidden(box())) draw_graphs(reinterpret_cast<HDC>(event.wparam), *card);
    }

    void draw_graphs(HDC dc, const tab_card_rec& card) const {
        POINT corner{};
        MapWindowPoints(window, screen_window().window, &corner, 1);
        const SelectedPalette palette(dc);
        // The widgets on the card take this colour for their own background, whatever the visual style has drawn.
        const RECT body = display_area();
        FillRect(dc, &body, fill().exact_brush());
        OffsetViewportOrgEx(dc, -corner.x, -corner.y, nullptr);
        wc_paint_graphs(screen_window(), &card, dc);
        OffsetViewportOrgEx(dc, corner.x, corner.y, nullptr);
    }

    ImageList images_;
    std::map<std::string, int> image_indexes_;
    const tab_card_rec* shown_card_ = nullptr;  // only compared
    int erase_count_ = 0;                       // since the last painting
};

LRESULT CALLBACK tab_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        const WindowMessage event{window, message, wparam, lparam};
        auto* control = static_cast<TabControl*>(wc_graph_of(window));
        const std::optional<LRESULT> answer = control && control->object() ? control->handle(event) : std::nullopt;
        return answer ? *answer : wc_call_previous(event);
    });
}
KOV_BOUNDARY(0)

// Null while it has no window.
TabControl* tab_control_of(const box_rec* box) {
    auto* control = box ? dynamic_cast<TabControl*>(wc_graph_of(*box)) : nullptr;
    return control && control->window ? control : nullptr;
}

// A card is a field whose text is that of its tab, and whose place is the control's display area.
class TabCard : public wc_control_rec {
public:
    void open() override { set_caption(std::nullopt); }

    void set_caption(std::optional<int>) override {
        if (TabControl* tabs = control()) tabs->update_tab(*card());
    }

    std::optional<PixelSize> size() const override {
        if (!control()) return std::nullopt;
        const RECT area = control()->display_area();
        return PixelSize{width_of(area), height_of(area)};
    }

    std::optional<PixelPoint> position() const override {
        if (!control()) return std::nullopt;
        const RECT area = control()->display_area();
        const PixelPoint corner = wc_window_get_pos(control()->window);
        return PixelPoint{corner.x + area.left, corner.y + area.top};
    }

    HWND text_window() const override { return control() ? control()->window : nullptr; }
    HWND focus_window(CaretRequest&) override { return text_window(); }

private:
    const tab_card_rec* card() const { return tab_get_card_record(field->field()); }
    TabControl* control() const { return card() && card()->control ? tab_control_of(card()->control->box) : nullptr; }
};

int serve_request(int request, const TabChange& change) {
    if (request == tab_request_raise_widget && change.widget) wc_raise_widget(*change.widget);
    TabControl* control = tab_control_of(change.control);
    if (request == tab_request_index_at_cursor) return control ? control->index_at_cursor() : px_no_object;
    if (!control) return px_ok;
    if (request == tab_request_select) control->show_current_card();

    const tab_card_rec* card = change.card ? tab_get_card_record(*change.card) : nullptr;
    if (!card) return px_ok;
    switch (request) {
        case tab_request_insert: control->insert_tab(*card, change.index); break;
        case tab_request_delete: TabCtrl_DeleteItem(control->window, change.index); break;
        case tab_request_refresh: control->move_tab(*card, change.index); break;
        case tab_request_card_state: wc_show_card_widgets(*card); [[fallthrough]];
        case tab_request_geometry: px_widget_post_change(control->box(), WidgetChange::window_order); break;
        default: break;
    }
    return px_ok;
}

// The control keeps the card that the screen manager has made current, before a change and after it alike: a click
// goes to the screen manager, which raises the card that it takes.
void on_tab_selection(HWND window, TabSelectionStep) {
    auto* control = dynamic_cast<TabControl*>(wc_graph_of(window));
    if (control && control->window == window && control->object()) control->show_current_card();
}

}  // namespace

void wc_install_tab_controls() {
    mw_hooks.tab_selection = on_tab_selection;
    wc_register_graph<TabControl>(GraphType::tab_control);
    wc_register_class<TabCard>(px_widget_kind::none);
    mw_handlers().on<serve_request>(PX_OP_TAB_DECK);
    mw_handlers().on<wc_order_windows>(PX_OP_FORM_ORDER_WIDGETS);
}

}  // namespace kov
