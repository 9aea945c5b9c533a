// The windows behind screens and widgets, for an application's own code.
#include "mswin/shell/widget_windows.h"

#include <cstdint>

#include <kov/fields.h>
#include <kov/mswin.h>

#include "kpl/functions/rows.h"
#include "mswin/context.h"
#include "mswin/window_records.h"
#include "objects/screen.h"
#include "px/fields/field.h"
#include "px/forms/sync.h"
#include "runtime/boundary.h"
#include "runtime/text.h"
#include "screen/properties/object_references.h"

namespace kov {
namespace {

HWND element_window(const element_rec* element) {
    if (!element) return nullptr;
    if (HWND own = mw_object_window(*element->field, element->index())) return own;
    const px_array_rec* array = px_array_of(*element->field);
    return array && array->fields.front().is_multi_occ() ? mw_object_window(*element->field) : nullptr;
}

// An element subscript names that element; an occurrence subscript names an element only where nothing scrolls.
HWND subscripted_window(const field_rec& field, const PropAddress& address, const obj_id_node_rec& node) {
    const int number = address.item != 0 ? address.item : 1;
    if (number < 1 || number > field.element_count()) return nullptr;
    if (node.addressing == ItemAddressing::occurrences && address.item != 0 && field.scroll) return nullptr;
    return element_window(&field.elements[static_cast<std::size_t>(number - 1)]);
}

// KPL integers have 32 bits, and so have the significant bits of a window handle.
template <auto function, typename... Parameters>
int handle_for_kpl(Parameters... arguments) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(function(arguments...)));
}

// Module handles are addresses, which a 64-bit build gives KPL whole.
template <auto function>
std::intptr_t module_for_kpl() {
    return reinterpret_cast<std::intptr_t>(function());
}

}  // namespace

void mw_install_window_functions() {
    install_kpl_functions({
        kpl_function("sm_mw_get_client_wnd()", handle_for_kpl<sm_mw_get_client_wnd>),
        kpl_function("sm_mw_get_frame_wnd()", handle_for_kpl<sm_mw_get_frame_wnd>),
        kpl_function("sm_mw_get_instance()", module_for_kpl<sm_mw_get_instance>),
        kpl_function("sm_mw_get_prev_instance()", module_for_kpl<sm_mw_get_prev_instance>),
        kpl_function(
            "sm_mw_widget(i)", +[](int field) { return handle_for_kpl<sm_mw_widget>(field); }),
        kpl_function(
            "sm_mwn_widget(s)", +[](const char* name) { return handle_for_kpl<sm_mwn_widget>(name); }),
        kpl_function(
            "sm_mwe_widget(s,i)",
            +[](const char* name, int element) { return handle_for_kpl<sm_mwe_widget>(name, element); }),
        KPL_FUNCTION(sm_mw_get_cmd_show, "()"),
        KPL_FUNCTION(sm_mw_DismissIntroPixmap, "()"),
    });
}

}  // namespace kov

using namespace kov;

HINSTANCE sm_mw_get_instance() try { return mw_context().instance; }
KOV_BOUNDARY({})
HINSTANCE sm_mw_get_prev_instance() try { return mw_context().prev_instance; }
KOV_BOUNDARY({})
int sm_mw_get_cmd_show() try { return mw_context().cmd_show; }
KOV_BOUNDARY(-1)
HWND sm_mw_get_frame_wnd() try { return mw_context().frame_wnd; }
KOV_BOUNDARY({})
HWND sm_mw_get_client_wnd() try { return mw_context().client_wnd; }
KOV_BOUNDARY({})

HWND sm_mw_drawingarea() try {
    if (!mw_context().frame_wnd) return nullptr;
    px_flush();
    return current_screen ? mw_object_window(*current_screen) : nullptr;
}
KOV_BOUNDARY({})

HWND sm_mw_widget(int field_number) try {
    if (!mw_context().frame_wnd) return nullptr;
    px_flush();
    return current_screen ? element_window(current_screen->element(field_number)) : nullptr;
}
KOV_BOUNDARY({})

HWND sm_mwn_widget(const char* object_name) try {
    if (!mw_context().frame_wnd) return nullptr;
    px_flush();
    const PropAddress address = obj_address_parse(text_view(object_name));
    const obj_id_node_rec node = address.object > 0 ? obj_id_lookup(address.object) : obj_id_node_rec{};
    const object_rec* object = node.object;
    if (!object) return nullptr;
    if (object->kind == ObjectKind::application) return mw_context().frame_wnd;
    if (const field_rec* field = object_cast<field_rec>(object)) return subscripted_window(*field, address, node);
    return mw_object_window(*object, object->kind == ObjectKind::box ? 1 : 0);
}
KOV_BOUNDARY({})

HWND sm_mwe_widget(const char* field_name, int element) try {
    return element >= 0 ? sm_mw_widget(sm_e_fldno(field_name, std::max(element, 1))) : nullptr;
}
KOV_BOUNDARY({})

int sm_mw_attach_drawing_func(int field_number, sm_mw_drawing_function function) try {
    mw_window_rec* control = mw_window_identify(sm_mw_widget(field_number));
    const px_widget_kind kind = control && control->field ? control->field->kind : px_widget_kind::none;
    if (kind != px_widget_kind::drawn_button && kind != px_widget_kind::drawn_static_text) return px_no_object;
    control->drawing_function = function;
    InvalidateRect(control->window, nullptr, TRUE);
    return px_ok;
}
KOV_BOUNDARY(-1)

int sm_mwn_attach_drawing_func(const char* field_name, sm_mw_drawing_function function) try {
    return sm_mw_attach_drawing_func(sm_n_fldno(field_name), function);
}
KOV_BOUNDARY(-1)

int sm_mwe_attach_drawing_func(const char* field_name, int element, sm_mw_drawing_function function) try {
    return sm_mw_attach_drawing_func(sm_e_fldno(field_name, element), function);
}
KOV_BOUNDARY(-1)
