#include "mswin/gdi/cursors.h"

#include <string>

#include "mswin/gdi/resources.h"
#include "mswin/window_records.h"
#include "objects/screen.h"
#include "px/fields/field_data.h"

namespace kov {
namespace {

const std::pair<std::string_view, LPCSTR> mw_standard_cursor_names[] = {
    {"IDC_ARROW", IDC_ARROW},   {"IDC_IBEAM", IDC_IBEAM},       {"IDC_WAIT", IDC_WAIT},
    {"IDC_CROSS", IDC_CROSS},   {"IDC_UPARROW", IDC_UPARROW},   {"IDC_SIZE", IDC_SIZE},
    {"IDC_ICON", IDC_ICON},     {"IDC_SIZENWSE", IDC_SIZENWSE}, {"IDC_SIZENESW", IDC_SIZENESW},
    {"IDC_SIZEWE", IDC_SIZEWE}, {"IDC_SIZENS", IDC_SIZENS},     {"IDC_SIZEALL", IDC_SIZEALL},
    {"IDC_NO", IDC_NO},         {"IDC_HAND", IDC_HAND},         {"IDC_APPSTARTING", IDC_APPSTARTING},
    {"IDC_HELP", IDC_HELP},
};

HCURSOR overriding_cursor() {
    const ShellContext& context = mw_context();
    return context.help_cursor ? context.help_cursor : context.busy_cursor;
}

// The controls that are disabled while they are protected, and so would not see a click.
bool is_disabled_control(const element_rec& element) {
    const field_rec& field = *element.field;
    const bool is_native =
        (field.widget_kind >= WidgetKind::push_button && field.widget_kind <= WidgetKind::option_menu) ||
        field.widget_kind == WidgetKind::combo_box;
    return is_native && element.bits.protection().has(Protection::tab) && !px_container_is_readonly(field);
}

}  // namespace

int mw_busy_cursor(int state) {
    ShellContext& context = mw_context();
    const bool was_on = context.has(ShellFlag::busy_cursor);
    if ((state == 0 || state == 1) && state != was_on) {
        context.busy_cursor = state ? LoadCursorA(nullptr, IDC_WAIT) : nullptr;
        context.set(ShellFlag::busy_cursor, state);
        mw_cursor_apply();
    }
    return was_on;
}

void mw_help_cursor(bool on) {
    mw_context().help_cursor = on ? mw_form_cursor("kovhelp", LoadCursorA(nullptr, IDC_HELP)) : nullptr;
    mw_cursor_apply();
    if (!current_screen) return;
    for (const element_rec* element : current_screen->elements) {
        if (!is_disabled_control(*element)) continue;
        if (const HWND control = mw_object_window(*element->field, element->index())) EnableWindow(control, on);
    }
}

void mw_cursor_apply() {
    if (!mw_cursor_override()) SetCursor(mw_context().arrow_cursor);
}

bool mw_cursor_override() {
    const HCURSOR cursor = overriding_cursor();
    if (cursor) SetCursor(cursor);
    return cursor != nullptr;
}

HCURSOR mw_cursor_by_name(std::string_view name) {
    const std::string resource(name);
    return mw_resource_find([&resource](HINSTANCE module) { return LoadCursorA(module, resource.c_str()); });
}

HCURSOR mw_form_cursor(std::string_view name, HCURSOR previous) {
    if (name.empty()) return LoadCursorA(nullptr, IDC_ARROW);
    for (const auto& [standard_name, id] : mw_standard_cursor_names) {
        if (name == standard_name) return LoadCursorA(nullptr, id);
    }
    const HCURSOR named = mw_cursor_by_name(name);
    return named ? named : previous;
}

}  // namespace kov
