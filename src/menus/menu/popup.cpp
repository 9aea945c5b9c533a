// Which menu pops up at the cursor.
#include <kov/keys.h>

#include "menus/menu/installs.h"
#include "menus/menu/manager.h"
#include "menus/menu/scripts.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "screen/cursor/current_field.h"

namespace kov {
namespace {

menu_install_rec* field_popup(field_rec& field) {
    const menu_attr_rec* const attribute = attr_find<menu_attr_rec>(field);
    menu_reinstate(MNS_FIELD, attribute ? attribute->install : nullptr);
    const char* script = scr_item_text(field, ItemCode::menu_script);
    const char* const menu = scr_item_text(field, ItemCode::menu_name);
    if (!menu_get_install(MNS_FIELD) && (script || menu)) {
        menu_ensure_menu_attr(*field.owner);
        if (script && menu_load_script(MNL_FIELD, script) != MNERR_OK) script = nullptr;
        if (menu_install(MNS_FIELD, MNL_ANY, script, menu) != MNERR_OK && script) {
            menu_install(MNS_FIELD, MNL_ANY, nullptr, menu);
        }
    }
    return menu_get_install(MNS_FIELD);
}

menu_install_rec* screen_popup(screen_rec& screen) {
    const popup_attr_rec* const attribute = attr_find<popup_attr_rec>(screen);
    menu_reinstate(MNS_SCRN_POPUP, attribute ? attribute->install : nullptr);
    const std::string name(scr_px_flag_get(screen, PxSetting::popup_menu));
    if (!menu_get_install(MNS_SCRN_POPUP) && !name.empty())
        menu_install(MNS_SCRN_POPUP, MNL_ANY, nullptr, name.c_str());
    return menu_get_install(MNS_SCRN_POPUP);
}

field_rec* current_field_of(const screen_rec& screen) {
    return screen.current_element ? screen.current_element->field : nullptr;
}

}  // namespace

PopupRequest menu_popup_request;

menu_install_rec* menu_get_popup() {
    if (!menu_manager_active || !menu_is_scope(menu_bar_scope())) return nullptr;
    if (screen_rec* const screen = current_screen; screen && !screen->has(ScreenFlag::display_only)) {
        if (field_rec* const field = current_field_of(*screen); field && field == menu_popup_request.field) {
            if (menu_install_rec* const install = field_popup(*field)) return install;
        }
        if (menu_install_rec* const install = screen_popup(*screen)) return install;
    }
    return menu_bar_install();
}

}  // namespace kov

int sm_popup_at_cur() try {
    using namespace kov;
    screen_rec* const screen = current_screen;
    if (!menu_manager_active || !screen) return MNERR_NOT_SUPPORTED;
    if (menu_popup_request.pending) return MNERR_OK;
    scr_update_cursor_position(*screen);
    menu_popup_request = {.pending = true,
                          .screen = screen,
                          .field = current_field_of(*screen),
                          .line = screen->cursor_line + screen->display_line_offset,
                          .column = screen->cursor_column + screen->display_column_offset};
    sm_ungetkey(POPUP_MENU);
    return MNERR_OK;
}
KOV_BOUNDARY(MNERR_MALLOC)
