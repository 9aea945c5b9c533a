// The exported menu functions.
#include "menus/menu/character_menus.h"
#include "menus/menu/editing.h"
#include "menus/menu/installs.h"
#include "menus/menu/manager.h"
#include "menus/menu/scripts.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/setup/key_tables.h"
#include "runtime/text.h"
#include "screen/keys/key_codes.h"

using namespace kov;

namespace {

using Getter = int (*)(const menu_request_rec&, int property, MenuValue&);

// Memory that runs out is told, and answered MNERR_MALLOC. A value that takes memory is made in the request.
template <typename Request, typename... Arguments>
int send(Request request, Arguments&&... arguments) {
    return rt_boundary(static_cast<int>(MNERR_MALLOC),
                       [&] { return menu_send([&] { return request(arguments...); }); });
}

// KPL has no null text, so an empty name stands for a missing one.
const char* given(const char* name) { return name && *name ? name : nullptr; }

menu_request_rec menu_at(int location, const char* script, const char* menu) {
    return {location, given(script), given(menu)};
}

menu_request_rec item_at(int location, const char* script, const char* menu, int position) {
    return {location, given(script), given(menu), nullptr, position};
}

menu_request_rec item_named(int location, const char* script, const char* menu, const char* item) {
    return {location, given(script), given(menu), given(item)};
}

MenuValue value_of(int property, int number, const char* text) {
    // Callers leave the text undefined for an integer property.
    if (menu_property_kind(property) == MenuPropertyKind::text && text) return {.text = text};
    return {.number = number};
}

std::optional<MenuValue> get(Getter getter, const menu_request_rec& request, int property, MenuPropertyKind kind) {
    MenuValue value;
    const auto checked = [&] {
        return menu_property_kind(property) == kind ? getter(request, property, value) : MNERR_DATA;
    };
    if (send(checked) != MNERR_OK) return std::nullopt;
    return value;
}

int get_integer(Getter getter, const menu_request_rec& request, int property) {
    const std::optional<MenuValue> value = get(getter, request, property, MenuPropertyKind::integer);
    return value ? value->number : -1;
}

const char* get_text(Getter getter, const menu_request_rec& request, int property) {
    static char result[scratch_buffer_size];
    const std::optional<MenuValue> value = get(getter, request, property, MenuPropertyKind::text);
    if (!value) return nullptr;
    copy_text(result, *value->text);
    return result;
}

}  // namespace

void sm_mncrinit6() try {
    menu_char_enabled = !display_hook;
    menu_manager_active = true;
}
KOV_BOUNDARY_VOID

int sm_menu_bar_error() try { return menu_last_result; }
KOV_BOUNDARY(-1)

int sm_mnscript_load(int location, const char* file) try { return send(menu_load_script, location, given(file)); }
KOV_BOUNDARY(MNERR_MALLOC)
int sm_mnscript_unload(int location, const char* file) try { return send(menu_unload_script, location, given(file)); }
KOV_BOUNDARY(MNERR_MALLOC)

int sm_menu_install(int scope, int location, const char* script, const char* menu) try {
    return send(menu_install, scope, location, given(script), given(menu));
}
KOV_BOUNDARY(MNERR_MALLOC)
int sm_menu_remove(int scope) try { return send(menu_remove, scope); }
KOV_BOUNDARY(MNERR_MALLOC)

const char* sm_inst_script(int scope) try {
    const menu_install_rec* const install = menu_get_install(scope);
    if (send([&] { return install ? MNERR_OK : MNERR_DATA; }) != MNERR_OK || !install->script_name) return nullptr;
    return install->script_name->c_str();
}
KOV_BOUNDARY({})

int sm_menu_create(int location, const char* script, const char* menu) try {
    return send(menu_create_menu, menu_at(location, script, menu));
}
KOV_BOUNDARY(MNERR_MALLOC)
int sm_menu_change(int location, const char* script, const char* menu, int property, int number, const char* text) try {
    return send(
        [&] { return menu_change_menu(menu_at(location, script, menu), property, value_of(property, number, text)); });
}
KOV_BOUNDARY(MNERR_MALLOC)
int sm_menu_get_int(int location, const char* script, const char* menu, int property) try {
    return get_integer(menu_get_menu_property, menu_at(location, script, menu), property);
}
KOV_BOUNDARY(-1)
const char* sm_menu_get_str(int location, const char* script, const char* menu, int property) try {
    return get_text(menu_get_menu_property, menu_at(location, script, menu), property);
}
KOV_BOUNDARY({})
int sm_menu_delete(int location, const char* script, const char* menu) try {
    return send(menu_delete_menu, menu_at(location, script, menu));
}
KOV_BOUNDARY(MNERR_MALLOC)

int sm_mnitem_create(int location, const char* script, const char* menu, int position, int type, const char* name) try {
    return send(menu_create_item, item_at(location, script, menu, position), type, name);
}
KOV_BOUNDARY(MNERR_MALLOC)
int sm_mnitem_change(int location, const char* script, const char* menu, int position, int property, int number,
                     const char* text) try {
    return send([&] {
        return menu_change_item(item_at(location, script, menu, position), property, value_of(property, number, text));
    });
}
KOV_BOUNDARY(MNERR_MALLOC)
int sm_mnitem_get_int(int location, const char* script, const char* menu, int position, int property) try {
    return get_integer(menu_get_item_property, item_at(location, script, menu, position), property);
}
KOV_BOUNDARY(-1)
const char* sm_mnitem_get_str(int location, const char* script, const char* menu, int position, int property) try {
    return get_text(menu_get_item_property, item_at(location, script, menu, position), property);
}
KOV_BOUNDARY({})
int sm_mnitem_delete(int location, const char* script, const char* menu, int position) try {
    return send(menu_delete_item, item_at(location, script, menu, position));
}
KOV_BOUNDARY(MNERR_MALLOC)

int sm_n_mnitem_create(int location, const char* script, const char* menu, const char* item, int type,
                       const char* name) try {
    return send(menu_create_item, item_named(location, script, menu, item), type, name);
}
KOV_BOUNDARY(MNERR_MALLOC)
int sm_n_mnitem_change(int location, const char* script, const char* menu, const char* item, int property, int number,
                       const char* text) try {
    return send([&] {
        return menu_change_item(item_named(location, script, menu, item), property, value_of(property, number, text));
    });
}
KOV_BOUNDARY(MNERR_MALLOC)
int sm_n_mnitem_get_int(int location, const char* script, const char* menu, const char* item, int property) try {
    return get_integer(menu_get_item_property, item_named(location, script, menu, item), property);
}
KOV_BOUNDARY(-1)
const char* sm_n_mnitem_get_str(int location, const char* script, const char* menu, const char* item,
                                int property) try {
    return get_text(menu_get_item_property, item_named(location, script, menu, item), property);
}
KOV_BOUNDARY({})
int sm_n_mnitem_delete(int location, const char* script, const char* menu, const char* item) try {
    return send(menu_delete_item, item_named(location, script, menu, item));
}
KOV_BOUNDARY(MNERR_MALLOC)

const char* sm_keylabel(int key) try {
    const std::optional<std::string_view> label = key_table_label(key);
    return label ? scratch_text(*label) : scratch_text(key_code_to_name(key));
}
KOV_BOUNDARY({})
