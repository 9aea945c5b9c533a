#include "widgets/tabs/stacking.h"

#include <ranges>
#include <unordered_map>

#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/widgets/label.h"
#include "widgets/graphs/graph.h"

namespace kov {
namespace {

constexpr UINT only_restack = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

struct ObjectWindow {
    HWND window;
    bool suppressed;
};

std::vector<ObjectWindow> windows_with_state(const object_rec& object) {
    std::vector<ObjectWindow> windows;
    const auto add = [&](const mw_window_rec* record, bool suppressed) {
        if (record && record->window) windows.push_back({record->window, suppressed});
    };
    if (const field_rec* field = object_cast<field_rec>(&object)) {
        px_array_rec* array = px_array_of(*field);
        if (!array || array->is_grid_column()) return windows;
        for (const px_field_rec& element : array->windows())
            add(window_data<mw_window_rec>(&element), px_field_window_suppressed(element));
    } else if (const label_rec* label = object_cast<label_rec>(&object)) {
        add(window_data<mw_window_rec>(px_label_rec_of_object(*label)), tab_widget_on_disabled_card(object));
    } else if (const box_rec* box = object_cast<box_rec>(&object)) {
        if (const wc_graph_node* node = wc_graph_of(*box)) add(node, px_widget_suppressed(*node->widget));
    }
    return windows;
}

// Lists the windows from the top down.
class Stack {
public:
    explicit Stack(const screen_rec& screen) {
        const auto file = [&](const object_rec& object) { layers_[tab_get_card_of_widget(object)].push_back(&object); };
        for (const field_rec* field : obj_fields_in_order(screen) | std::views::reverse) file(*field);
        for (const auto& label : screen.labels | std::views::reverse) file(*label);
        for (const bool tab_controls : {false, true}) {
            for (const auto& box : screen.boxes | std::views::reverse) {
                if (box->has(BoxFlag::tab_control) == tab_controls) file(*box);
            }
        }
        add_card(nullptr);
    }

    const std::vector<HWND>& windows() const { return windows_; }

private:
    void add_card(const tab_card_rec* card) {
        for (const object_rec* object : layers_[card]) {
            const tab_control_rec* control = tab_get_control_record(*object);
            const tab_card_rec* current = control ? control->card(control->current) : nullptr;
            if (current) add_card(current);
            for (const HWND window : wc_windows_of(*object)) windows_.push_back(window);
            if (!control) continue;
            for (const tab_card_rec* other : control->cards) {
                if (other != current) add_card(other);
            }
        }
    }

    std::unordered_map<const tab_card_rec*, std::vector<const object_rec*>> layers_;
    std::vector<HWND> windows_;
};

}  // namespace

std::vector<HWND> wc_windows_of(const object_rec& object) {
    std::vector<HWND> windows;
    for (const ObjectWindow& one : windows_with_state(object)) windows.push_back(one.window);
    return windows;
}

void wc_order_windows(const screen_rec& screen) {
    const Stack stack(screen);
    HWND above = HWND_TOP;
    for (const HWND window : stack.windows()) {
        if (GetWindow(window, GW_HWNDPREV) != above) SetWindowPos(window, above, 0, 0, 0, 0, only_restack);
        above = window;
    }
}

void wc_show_card_widgets(const tab_card_rec& card) {
    for (const object_rec* member : card.members) {
        for (const auto [window, suppressed] : windows_with_state(*member))
            ShowWindow(window, suppressed ? SW_HIDE : SW_SHOW);
        if (const tab_control_rec* control = tab_get_control_record(*member)) {
            for (const tab_card_rec* inner : control->cards) wc_show_card_widgets(*inner);
        }
    }
}

void wc_raise_widget(object_rec& object) {
    box_rec* box = object_cast<box_rec>(&object);
    if (box && box->has(BoxFlag::chart)) px_widget_post_change(*box, WidgetChange::chart_data);
    for (const auto [window, suppressed] : windows_with_state(object))
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, only_restack | (suppressed ? 0 : SWP_SHOWWINDOW));
}

}  // namespace kov
