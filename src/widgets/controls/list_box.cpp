// List boxes: one item for each occurrence in use.
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "fields/field_info.h"
#include "fields/selection_groups.h"
#include "menus/arrays/scroll_rec.h"
#include "mswin/context.h"
#include "mswin/monitors.h"
#include "mswin/shell_hooks.h"
#include "mswin/window_records.h"
#include "px/fields/field_data.h"
#include "runtime/text.h"
#include "widgets/controls/controls.h"
#include "widgets/controls/item_text.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"
#include "widgets/fields/subclass.h"

namespace kov {
namespace {

DWORD selection_style(const field_rec& field) {
    switch (fld_group_kind(field)) {
        case GroupKind::single_choice: return 0;
        case GroupKind::multiple_choice: return LBS_EXTENDEDSEL;
        default: return LBS_MULTIPLESEL;
    }
}

class wc_list_rec : public wc_control_rec {
public:
    bool prints_as_it_paints() const override { return true; }

    void describe(WindowSpec& spec) override {
        spec.class_name = "listbox";
        spec.style = WS_BORDER | LBS_NOINTEGRALHEIGHT | selection_style(field->field());
        if (px_widget_has_scrollbar(*field, Axis::horizontal)) spec.style |= WS_HSCROLL | LBS_DISABLENOSCROLL;
        if (px_widget_has_scrollbar(*field, Axis::vertical)) spec.style |= WS_VSCROLL | LBS_DISABLENOSCROLL;
    }

    void attach(bool creating) override {
        if (creating) wc_control_set_font(*this, window);
        row_height_ = std::max(send(LB_GETITEMHEIGHT), 1);
        fill();
        own_procedure_window_ = nullptr;  // A new control is subclassed after its first attachment.
    }

    void set_caption(std::optional<int>) override {
        if (window) attach(false);
    }

    int set_text(const FieldText& change) override {
        const int index = change.occurrence - 1;
        if (!has_item(index) || texts_[size_t(index)] == trim_trailing(change.text)) return px_ok;
        const Batch batch(*this);
        const bool selected = is_selected(index);
        texts_[size_t(index)] = trim_trailing(change.text);
        send(LB_DELETESTRING, index);
        insert_item(index);
        if (selected) set_mark(change.occurrence, true);
        repaint_rows(index, 1);
        return px_ok;
    }

    void set_mark(int occurrence, bool selected) override {
        const int index = occurrence - 1;
        if (!has_item(index) || is_selected(index) == selected) return;
        const Batch batch(*this);
        if (selects_several()) {
            send(LB_SETSEL, selected, index);
        } else {
            repaint_rows(send(LB_GETCURSEL), 1);
            send(LB_SETCURSEL, selected ? index : no_item);
        }
        repaint_rows(index, 1);
    }

    void insert_occurrences(int count, const FieldOccurrenceText& place) override {
        if (!window) return;
        const Batch batch(*this);
        const int index = std::clamp(place.occurrence - 1, 0, item_count());
        if (count < 0) erase(index, std::min(-count, item_count() - index));
        for (int added = 0; added < count; ++added) insert(index + added, place.text);
        keep_to_capacity();
        repaint_rows(index, std::max(top() + visible_rows() + 1 - index, 0));
        if (count < 0) scroll_to(top());
    }

    // The control is asked to stop drawing only while that is harmless, and what was stopped is always resumed.
    void update_batch(bool begin) override {
        if (!window || (!begin && depth_ == 0)) return;
        depth_ += begin ? 1 : -1;
        if (begin && depth_ == 1 && (GetCapture() != window || selects_several())) suspend();
        if (depth_ == 0 && suspended_) resume();
    }

    int visible_range(FieldRange& range) const override {
        if (!window) return px_no_object;
        range.top = top();
        range.count = visible_rows();
        return px_ok;
    }

    int row_height() const override { return window ? row_height_ : px_no_object; }

    // A list is kept filled down to its bottom.
    void scroll_to(int wanted) override {
        if (!window) return;
        wanted = std::max(std::min(wanted, item_count() - visible_rows()), 0);
        if (!suspended_) {
            send(LB_SETTOPINDEX, wanted);
        } else if (std::exchange(suspended_->top, wanted) != wanted) {
            suspended_->damage = area();
        }
    }

    std::optional<int> top_occurrence() const override { return top(); }

    std::optional<int> first_column() const override {
        return (column_width() + 2 * GetScrollPos(window, SB_HORZ)) / (2 * column_width());
    }

    int set_first_column(int column) override {
        if (first_column() != column)
            wc_call_previous({window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, column * column_width()), 0});
        return px_ok;
    }

    // While the button is down the control moves its caret itself. A single choice stays highlighted wherever the
    // cursor is, because it is the group's value.
    HWND place_cursor(const CaretRequest& request) override {
        const int index = request.occurrence - 1;
        if (has_item(index) && index != send(LB_GETCARETINDEX) && GetKeyState(VK_LBUTTON) >= 0)
            send(LB_SETCARETINDEX, index);
        px_occ_scroll_to(*field, top());
        return nullptr;
    }

    RECT caret_rect() const override {
        RECT rect{};
        ListBox_GetItemRect(window, send(LB_GETCARETINDEX), &rect);
        return rect;
    }

    void note_press(int occurrence) { pressed_ = occurrence; }

    void read_selection(ListSelection& selection) {
        std::vector<int>& items = selection.occurrences;
        if (selects_several()) {
            items.resize(size_t(std::max(send(LB_GETSELCOUNT), 0)));
            ListBox_GetSelItems(window, items.size(), items.data());
        } else if (const int current = send(LB_GETCURSEL); current != no_item) {
            items = {current};
        }
        for (int& item : items) ++item;
        if (!items.empty()) selection.anchor = std::exchange(pressed_, 0);
    }

private:
    static constexpr int no_item = -1;

    class [[nodiscard]] Batch {
    public:
        explicit Batch(wc_list_rec& list) : list_(list) { list_.update_batch(true); }
        ~Batch() { list_.update_batch(false); }

    private:
        wc_list_rec& list_;
    };

    // What is put back when the control draws again.
    struct Suspension {
        int top = 0;
        RECT area{};
        int caret = no_item;  // none unless the list has the focus
        RECT damage{};
    };

    // What the list tells its control goes to the control's own procedure: the subclass has nothing to do with it,
    // and finding the subclass's record for every one of thousands of items costs more than the items, where window
    // properties are slow to read. Null before the control is subclassed. A wide window's procedure takes wide texts.
    WNDPROC own_procedure() const {
        if (own_procedure_window_ != window) {
            own_procedure_ = reinterpret_cast<WNDPROC>(mw_window_prop_get(window, WindowProperty::previous_procedure));
            own_procedure_is_wide_ = IsWindowUnicode(window) != 0;
            own_procedure_window_ = window;
        }
        return own_procedure_;
    }
    int send(UINT message, int wparam = 0, int lparam = 0) const {
        const WNDPROC procedure = own_procedure();
        const auto w = static_cast<WPARAM>(wparam);
        if (!procedure) return static_cast<int>(SendMessageA(window, message, w, lparam));
        return static_cast<int>(
            (own_procedure_is_wide_ ? CallWindowProcW : CallWindowProcA)(procedure, window, message, w, lparam));
    }
    void send_text(UINT message, int index, std::string_view text) const {
        const WNDPROC procedure = own_procedure();
        const UINT code_page = mw_text_code_page();
        const auto w = static_cast<WPARAM>(index);
        if (!procedure) {
            wc_send_text(window, message, w, text);
        } else if (own_procedure_is_wide_ || code_page != 0) {
            const std::wstring wide = mw_multibyte_to_wide(code_page != 0 ? code_page : CP_ACP, text);
            CallWindowProcW(procedure, window, message, w, reinterpret_cast<LPARAM>(wide.c_str()));
        } else {
            const std::string narrow(text);
            CallWindowProcA(procedure, window, message, w, reinterpret_cast<LPARAM>(narrow.c_str()));
        }
    }
    int item_count() const { return static_cast<int>(texts_.size()); }
    bool has_item(int index) const { return window && index >= 0 && index < item_count(); }
    bool is_selected(int index) const { return send(LB_GETSEL, index) > 0; }
    bool selects_several() const { return (wc_window_style(window) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }
    int top() const { return suspended_ ? suspended_->top : send(LB_GETTOPINDEX); }
    RECT area() const { return suspended_ ? suspended_->area : client_rect(window); }
    int visible_rows() const { return std::max(height_of(area()) / row_height_, 1); }
    int column_width() const { return std::max(font.metrics().average_width, 1); }

    // A bounded array has an item for each of its occurrences, used or not; an unlimited one for those in use.
    std::optional<int> capacity() const {
        const int most = fld_max_occurrences(field->field());
        return most == unlimited_occurrences ? std::nullopt : std::optional(most);
    }

    void keep_to_capacity() {
        const std::optional<int> most = capacity();
        if (!most) return;
        if (item_count() > *most) erase(*most, item_count() - *most);
        while (item_count() < *most) insert(item_count(), {});
    }

    void clear() {
        texts_.clear();
        send(LB_RESETCONTENT);
        send(LB_SETHORIZONTALEXTENT, extent_ = 0);
        repaint_rows(top(), visible_rows() + 1);
    }

    void insert(int index, std::string_view text) {
        texts_.emplace(texts_.begin() + index, trim_trailing(text));
        insert_item(index);
    }

    void insert_item(int index) {
        const std::string& text = texts_[size_t(index)];
        send_text(LB_INSERTSTRING, index, text);
        if (!px_widget_has_scrollbar(*field, Axis::horizontal)) return;
        const int width = mw_text_extent(mw_context().display_ic, text, {font.get()}).cx + column_width();
        if (width > extent_) send(LB_SETHORIZONTALEXTENT, extent_ = width);
    }

    void erase(int first, int count) {
        if (count == item_count()) return clear();
        for (int index = first + count - 1; index >= first; --index) send(LB_DELETESTRING, index);
        texts_.erase(texts_.begin() + first, texts_.begin() + first + count);
    }

    // A control that is drawing repaints its rows itself.
    void repaint_rows(int first, int count) {
        if (!suspended_) return;
        const int rows = visible_rows() + 1;
        const auto y_of = [&](int index) { return std::clamp(index - top(), 0, rows) * row_height(); };
        const RECT band{0, y_of(first), area().right, y_of(first + count)};
        UnionRect(&suspended_->damage, &suspended_->damage, &band);
    }

    void fill() {
        const Batch batch(*this);
        clear();
        const int count = capacity().value_or(px_field_occ_in_use(field->field()));
        send(LB_INITSTORAGE, count, count * px_field_get_length(element()));
        for (int occurrence = 1; occurrence <= count; ++occurrence) {
            insert(occurrence - 1, px_field_text_copy(element(), occurrence));
            if (px_field_is_selected(element(), occurrence)) set_mark(occurrence, true);
        }
        scroll_to(fld_occurrence_of_element(element()) - 1);
    }

    // The focus frame is drawn by inverting, so it is taken away first.
    void suspend() {
        Suspension state{send(LB_GETTOPINDEX), client_rect(window)};
        if (GetFocus() == window) {
            state.caret = send(LB_GETCARETINDEX);
            if (GetCapture() != window) wc_call_previous({window, WM_KILLFOCUS, 0, 0});
        }
        GetUpdateRect(window, &state.damage, FALSE);
        send(WM_SETREDRAW, FALSE);
        suspended_ = state;
    }

    void resume() {
        const Suspension state = *std::exchange(suspended_, std::nullopt);
        if (has_item(state.caret) && selects_several()) send(LB_SETCARETINDEX, state.caret, TRUE);
        send(LB_SETTOPINDEX, state.top);
        send(WM_SETREDRAW, TRUE);
        ValidateRect(window, nullptr);
        InvalidateRect(window, send(LB_GETTOPINDEX) == state.top ? &state.damage : nullptr, TRUE);
        if (GetFocus() == window && GetCapture() != window) wc_call_previous({window, WM_SETFOCUS, 0, 0});
    }

    std::vector<std::string> texts_;  // of the items
    int row_height_ = 1;
    int extent_ = 0;   // of the widest
    int pressed_ = 0;  // the occurrence at which the user began to select
    int depth_ = 0;    // of nested batches
    std::optional<Suspension> suspended_;
    mutable HWND own_procedure_window_ = nullptr;
    mutable WNDPROC own_procedure_ = nullptr;
    mutable bool own_procedure_is_wide_ = false;
};

void get_selection(int release, ListSelection& selection) {
    selection.occurrences.clear();
    selection.anchor = 0;
    auto* list = dynamic_cast<wc_list_rec*>(wc_control_of(selection.field));
    if (!release && list && list->window) list->read_selection(selection);
}

}  // namespace

void wc_install_list_boxes() {
    wc_register_class<wc_list_rec>(px_widget_kind::list_box);
    mw_handlers().on<get_selection>(PX_OP_LIST_GET_SELECTION);
    mw_hooks.list_pressed = [](mw_window_rec& list, int occurrence) {
        static_cast<wc_list_rec&>(list).note_press(occurrence);
    };
}

}  // namespace kov
