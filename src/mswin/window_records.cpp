#include "mswin/window_records.h"

#include <array>
#include <unordered_map>

#include "objects/screen.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

constexpr std::array<const char*, 3> property_names{"extoff", "fncoff", "edioff"};
std::array<ATOM, property_names.size()> property_atoms{};

// Each look-up of a window's property asks the window system, which may be another process; the message loop and
// every window procedure look up records all the time. So the values set by this program are also kept here, and
// looked up here. Windows are used on one thread.
std::array<std::unordered_map<HWND, void*>, property_names.size()> property_values;

std::unordered_map<HWND, void*>& values_of(WindowProperty property) {
    return property_values[static_cast<size_t>(property)];
}

// A window that went without its properties removed (a child destroyed with its parent) loses them here at its next
// look-up, or at the next sweep. A handle is made again only after many thousands of windows, so sweeping this often
// keeps a new window from finding an old value.
constexpr int sets_between_sweeps = 1024;
int sets_since_sweep = 0;

void sweep_windows_gone() {
    for (auto& values : property_values)
        std::erase_if(values, [](const auto& entry) { return !IsWindow(entry.first); });
}

const char* key_of(WindowProperty property) { return MAKEINTATOM(property_atoms[static_cast<size_t>(property)]); }

template <typename Record>
HWND window_of(const Record* record) {
    const mw_window_rec* data = window_data<mw_window_rec>(record);
    return data ? data->window : nullptr;
}

HWND field_window(const field_rec& field, int index) {
    const px_array_rec* array = px_array_of(field);
    if (!array) return nullptr;
    return window_of(&array->fields[index >= 0 && index < std::ssize(array->fields) ? static_cast<size_t>(index) : 0]);
}

HWND box_window(const box_rec& box, bool inner) {
    const mw_window_rec* data = window_data<mw_window_rec>(px_widget_rec_of_object(box));
    if (!data) return nullptr;
    return (inner && data->inner_window) || !data->window ? data->inner_window : data->window;
}

}  // namespace

object_rec* mw_window_rec::object() const {
    if (!form || !form->screen) return nullptr;
    if (field) return &field->field();
    if (label) return label->label;
    if (widget) return widget->widget;
    return form->screen;
}

// The atoms are global, as Windows wants those of window properties to be.
void mw_window_props_add_atoms() {
    for (size_t index = 0; index < property_names.size(); ++index) {
        property_atoms[index] = GlobalAddAtomA(property_names[index]);
    }
}

void mw_window_props_delete_atoms() {
    for (ATOM& atom : property_atoms) GlobalDeleteAtom(std::exchange(atom, 0));
}

void mw_window_prop_set(HWND window, WindowProperty property, void* value) {
    if (!SetPropA(window, key_of(property), value)) return;
    if (++sets_since_sweep >= sets_between_sweeps) {
        sets_since_sweep = 0;
        sweep_windows_gone();
    }
    values_of(property)[window] = value;
}

// Another instance of the program sets the same properties on its windows, to pointers of its own: those are never
// in this program's table.
void* mw_window_prop_get(HWND window, WindowProperty property) {
    std::unordered_map<HWND, void*>& values = values_of(property);
    const auto found = values.find(window);
    if (found == values.end()) return nullptr;
    if (IsWindow(window)) return found->second;
    values.erase(found);
    return nullptr;
}

void mw_window_prop_remove(HWND window, WindowProperty property) {
    values_of(property).erase(window);
    RemovePropA(window, key_of(property));
}

screen_rec* mw_window_screen(HWND window) {
    const mw_window_rec* record = mw_window_identify(window);
    return record && record->is_screen() ? record->form->screen : nullptr;
}

HWND mw_object_window(const object_rec& object, int index) {
    switch (object.kind) {
        case ObjectKind::screen: return window_of(px_form_of_object(&object));
        case ObjectKind::field: return field_window(static_cast<const field_rec&>(object), index);
        case ObjectKind::label: return window_of(px_label_rec_of_object(static_cast<const label_rec&>(object)));
        case ObjectKind::box: return box_window(static_cast<const box_rec&>(object), index != 0);
        default: return nullptr;
    }
}

}  // namespace kov
