// Option menus, which are drop-down lists, and combo boxes, which have an edit control as well.
#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "fields/field_info.h"
#include "menus/choices/option_menu.h"
#include "mswin/context.h"
#include "mswin/monitors.h"
#include "mswin/shell_hooks.h"
#include "px/fields/caret.h"
#include "px/fields/field_data.h"
#include "px/fields/option_menus.h"
#include "runtime/text.h"
#include "widgets/controls/controls.h"
#include "widgets/controls/item_text.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"
#include "widgets/fields/subclass.h"

namespace kov {
namespace {

class wc_combo_rec : public wc_control_rec {
public:
    bool prints_as_it_paints() const override { return true; }  // its edit part too

    void describe(WindowSpec& spec) override {
        spec.class_name = "combobox";
        spec.style = WS_VSCROLL | (is_editable() ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
    }

    void attach(bool creating) override {
        if (creating) {
            edit_ = FindWindowExA(window, nullptr, "Edit", nullptr);
            if (edit_) wc_subclass_control(edit_, *this);
            wc_control_set_font(*this, window);
        }
        set_caption(std::nullopt);
    }

    // The height that a combo box is given is that of its list.
    int resize(const FieldResize& request) override {
        const int result = wc_control_rec::resize(request);
        if (window) size_list();
        return result;
    }

    int set_text(const FieldText& change) override {
        if (!edit_) {
            show_value(change.text);
        } else if (!is_dropped()) {
            replace_edit_text(trim_trailing(change.text));
        }
        return px_ok;
    }

    void set_caption(std::optional<int>) override { show_value(field_text()); }

    void refresh(int occurrence) override {
        wc_control_rec::refresh(occurrence);
        if (edit_) InvalidateRect(edit_, nullptr, TRUE);
    }

    HWND text_window() const override { return edit_ ? edit_ : window; }
    bool holds_focus(HWND focused) const override { return IsChild(window, focused); }

    bool get_selection(SelectionRequest& selection) const override {
        if (!edit_) return false;
        const auto [start, end] = edit_selection();
        const int line = fld_occurrence_of_element(element()) - 1;
        selection.start = {line, start};
        selection.end = {line, end};
        return start != end;
    }

    void set_selection(const SelectionRequest& range) override { select(range.start.character, range.end.character); }
    void clear_selection() override { select(0, 0); }
    void select_all() override { select(0, -1); }

    // An edit control that gets the focus selects its whole text, which the user has not asked for.
    HWND focus_window(CaretRequest&) override {
        had_selection_ = has_selection();
        return window;
    }

    HWND place_cursor(const CaretRequest& request) override {
        if (!edit_ || is_dropped()) return nullptr;
        if (had_selection_ && px_caret_selection_found()) return edit_;
        std::string text = field_text();
        if (std::ssize(text) < request.column) {
            text.resize(size_t(request.column), ' ');
            replace_edit_text(text);
        }
        if (request.flags.has(CaretFlag::mouse_held)) return edit_;
        // The character that will be typed over is brought into view as well.
        if (!request.flags.has(CaretFlag::insert_mode)) select(request.column + 1, request.column + 1);
        select(request.column, request.column);
        return edit_;
    }

    RECT caret_rect() const override {
        POINT at{};
        if (!edit_ || !GetCaretPos(&at)) return client_rect(text_window());
        return {at.x, at.y, at.x + font.metrics().average_width, at.y + font.metrics().height};
    }

    // The wheel would make a choice behind the screen manager's back. A list that the user dropped down and that the
    // screen manager did not open before the focus left is forgotten.
    std::optional<LRESULT> filter_message(const WindowMessage& event) override {
        if (event.message == WM_KILLFOCUS) dropped_by_user_ = false;
        return event.message == WM_MOUSEWHEEL && !is_dropped() ? std::optional<LRESULT>(0) : std::nullopt;
    }

    // The list is about to drop down. Answers the number of choices.
    int prepare_list() {
        if (px_optmenu_is_open(*field) && is_dropped()) return choice_count();
        load_choices(false);
        if (has_extra_item_ && !choices_.empty()) remove_extra_item();
        select_choice_or_keep(field_text());
        dropped_by_user_ = choice_count() > 0;
        return choice_count();
    }

    // The screen manager opens a list that the user dropped down only after the fact: by then the list shows the
    // field's value, or the user has already made a choice and closed it. Opening it again, or moving its highlight,
    // would take that choice away.
    void open_list(bool open) {
        keep_highlight_ = open && std::exchange(dropped_by_user_, false);
        if (keep_highlight_) return;
        ComboBox_ShowDropdown(window, open);
        dropped_by_user_ = false;
    }

    void select_choice(int index) {
        if (std::exchange(keep_highlight_, false)) return;
        ComboBox_SetCurSel(window, index < 0 ? -1 : index + has_extra_item_);
        if (edit_) mw_window_set_text(edit_, field_text());
    }

    void finish_mouse() {
        if (is_dropped()) select_choice_or_keep(field_text());
    }

private:
    bool is_editable() const { return field->kind == px_widget_kind::combo_box; }
    bool is_dropped() const { return ComboBox_GetDroppedState(window); }
    int choice_count() const { return static_cast<int>(choices_.size()); }
    std::string field_text() const { return std::string(trim_trailing(px_field_text_copy(element()))); }

    void load_choices(bool eager) {
        px_optmenu_items(*field->array, eager);
        if (field->array->listed_choices == choices_) return;
        choices_ = field->array->listed_choices;
        has_extra_item_ = false;
        ComboBox_ResetContent(window);
        for (const std::string& choice : choices_) wc_send_text(window, CB_ADDSTRING, 0, choice);
        size_list();
    }

    std::optional<int> choice_for(std::string_view text) const {
        if (menu_opt_is_static(field->field())) {
            const int index = fld_occurrence_of_element(element()) - 1;
            if (index < choice_count() && trim_trailing(choices_[size_t(index)]) == text) return index;
        }
        const auto found = std::ranges::find(choices_, text, [](const auto& choice) { return trim_trailing(choice); });
        return found == choices_.end() ? std::nullopt : std::optional(static_cast<int>(found - choices_.begin()));
    }

    void select_choice_or_keep(std::string_view text) {
        if (const std::optional<int> index = choice_for(text); index || edit_) select_choice(index.value_or(-1));
    }

    // A drop-down list can only show one of its items, so a value that is none of the choices is put before them.
    void show_value(std::string_view value) {
        if (!window || is_dropped()) return;
        const std::string_view text = trim_trailing(value);
        load_choices(true);
        if (edit_ || choice_for(text)) return select_choice_or_keep(text);
        if (std::exchange(has_extra_item_, true)) ComboBox_DeleteString(window, 0);
        wc_send_text(window, CB_INSERTSTRING, 0, text);
        ComboBox_SetCurSel(window, 0);
        size_list();
    }

    void remove_extra_item() {
        ComboBox_DeleteString(window, 0);
        has_extra_item_ = false;
        size_list();
    }

    void size_list() {
        if (is_dropped()) return;
        const option_menu_list* list = attr_find<option_menu_list>(field->field());
        const int rows = list && list->visible_rows > 0 ? list->visible_rows : choice_count() + has_extra_item_;
        const int row = std::max(ComboBox_GetItemHeight(window), 1);
        const PixelSize closed = wc_window_get_size(window);
        const int frames = closed.height + 2 * GetSystemMetrics(SM_CYBORDER);
        const int room = height_of(mw_monitor_rect(window)) / 2 - row - frames;
        const int shown = std::max(std::min(rows, room / row), 1);

        const auto [start, end] = edit_selection();  // which sizing would change
        SendMessageA(window, CB_SETMINVISIBLE, static_cast<WPARAM>(shown), 0);
        wc_window_set_size(window, {closed.width, frames + shown * row});
        select(start, end);
    }

    std::pair<int, int> edit_selection() const {
        const DWORD range = edit_ ? Edit_GetSel(edit_) : 0;
        return {LOWORD(range), HIWORD(range)};
    }

    void select(int start, int end) const {
        if (!edit_) return;
        Edit_SetSel(edit_, start, end);
        Edit_ScrollCaret(edit_);
    }

    // Only the part that differs is replaced, so that the text neither flickers nor scrolls back.
    void replace_edit_text(std::string_view text) {
        const std::wstring wanted = mw_multibyte_to_wide(mw_text_code_page(), text);
        std::wstring shown(size_t(GetWindowTextLengthW(edit_)), L'\0');
        shown.resize(size_t(GetWindowTextW(edit_, shown.data(), static_cast<int>(shown.size()) + 1)));
        if (shown == wanted) return;
        const auto [old_first, new_first] = std::ranges::mismatch(shown, wanted);
        const auto [old_end, new_end] = std::mismatch(shown.rbegin(), std::reverse_iterator(old_first), wanted.rbegin(),
                                                      std::reverse_iterator(new_first));
        const auto [start, end] = edit_selection();
        Edit_SetSel(edit_, old_first - shown.begin(), old_end.base() - shown.begin());
        SendMessageW(edit_, EM_REPLACESEL, FALSE, LPARAM(std::wstring(new_first, new_end.base()).c_str()));
        select(start, end);
    }

    HWND edit_ = nullptr;
    std::vector<std::string> choices_;
    bool has_extra_item_ = false;   // before the choices
    bool had_selection_ = false;    // before the cursor came
    bool dropped_by_user_ = false;  // and not yet opened by the screen manager
    bool keep_highlight_ = false;   // which the screen manager is about to ask for
};

wc_combo_rec* combo_of(wc_control_rec* control) {
    return control && control->window ? dynamic_cast<wc_combo_rec*>(control) : nullptr;
}

int drop_down(int open, px_field_rec& field) {
    wc_combo_rec* combo = combo_of(wc_control_of(&field));
    if (!combo) return px_no_object;
    combo->open_list(open != 0);
    return TRUE;
}

int select_choice(int index, px_field_rec& field) {
    wc_combo_rec* combo = combo_of(wc_control_of(&field));
    if (!combo) return px_no_object;
    combo->select_choice(index);
    return px_ok;
}

bool wc_combo_close_drop_down() {
    const wc_combo_rec* combo = combo_of(wc_control_of(GetFocus()));
    if (!combo || !ComboBox_GetDroppedState(combo->window)) return false;
    ComboBox_ShowDropdown(combo->window, FALSE);
    return true;
}

}  // namespace

void wc_install_combo_boxes() {
    wc_register_class<wc_combo_rec>(px_widget_kind::option_menu);
    wc_register_class<wc_combo_rec>(px_widget_kind::combo_box);
    mw_handlers().on<drop_down>(PX_OP_COMBO_DROP_DOWN);
    mw_handlers().on<select_choice>(PX_OP_COMBO_SELECT);
    mw_hooks.combo_close_drop_down = wc_combo_close_drop_down;
    mw_hooks.combo_load_choices = [](mw_window_rec& combo) { return static_cast<wc_combo_rec&>(combo).prepare_list(); };
    mw_hooks.combo_finish_mouse = [](mw_window_rec& combo) { static_cast<wc_combo_rec&>(combo).finish_mouse(); };
}

}  // namespace kov
