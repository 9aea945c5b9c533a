#include "screen/file/screen_setup.h"

#include <string>

#include <kov/fields.h>

#include "fields/bit_operations.h"
#include "fields/indicators.h"
#include "fields/local_data_blocks.h"
#include "fields/put.h"
#include "menus/menu/installs.h"
#include "menus/menu/manager.h"
#include "menus/menu/scripts.h"
#include "menus/tabs/tab.h"
#include "objects/colors.h"
#include "objects/com_hook.h"
#include "objects/fonts.h"
#include "objects/names.h"
#include "objects/presentation.h"
#include "objects/walks.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/file/screen_blocks.h"
#include "screen/keys/timers.h"
#include "screen/messages/message_display.h"
#include "screen/objects/groups.h"
#include "screen/objects/scale.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr std::string_view menu_mode_field = "kov_menu";
constexpr std::uint8_t drops_addin_settings = 1;

// Writing a text back brings in the null text, the literals of a mask or the date.
void apply_initial_edits(field_rec& field) {
    const ItemList& items = field.items;
    if (!items.has(ItemCode::null_edit) && !items.has(ItemCode::edit_mask) &&
        !items.has(ItemCode::system_date_format)) {
        return;
    }
    for (const element_rec& element : field.elements) {
        reference_rec occurrence = ref_from_element(element);
        occurrence.whole = occurrence.is_word_wrapped();
        fld_put_ref(occurrence, ref_get_text(occurrence));
        if (occurrence.whole) break;
    }
}

void prepare_field(field_rec& field) {
    apply_initial_edits(field);
    if (field.widget_kind == WidgetKind::activex && ax_register_object_hook) ax_register_object_hook(field);
    if (field.widget_kind == WidgetKind::horizontal_scale || field.widget_kind == WidgetKind::vertical_scale) {
        scr_widget_apply_scale(field);
    }
    // What a screen starts with is not a modification.
    fld_bitop_target(field, BIT_CLR, N_MDT);

    if (!field.owner->has({ScreenFlag::local_data_block, ScreenFlag::no_indicators})) {
        fld_update_shift_indicators(field);
        if (field.scroll) fld_mark_redisplay(field.first());
    }
}

void show_menu_error(int message, std::string_view name) {
    msg_show_error(format_text("%s (%s)", sm_msg_get(message), name));
}

const char* or_null(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

void scr_prepare_read_screen(screen_rec& screen, int file_version) {
    const ScopedValue unlinked(ldb_link_switch, true);

    // On the character display the flag stays until the window's area has been cleared.
    if (display_hook) screen.flags.clear(ScreenFlag::clear_area);
    scr_link_groups(screen);
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::tab_control)) tab_select_default_card(*box);
    }
    screen.flags.set(ScreenFlag::menu_mode, fld_find_record_by_name(screen, menu_mode_field) != nullptr);
    obj_apply_screen_colors(screen);
    for (const auto& field : screen.fields) prepare_field(*field);

    scr_drop_addin_settings(screen);
    if (file_version < screen_version::font_items) {
        obj_walk_screen(screen, [](object_rec& object) {
            scr_font_convert_old(object);
            return 0;
        });
    }
}

void scr_drop_addin_settings(screen_rec& screen) {
    if (screen.add_in_byte != drops_addin_settings) return;
    obj_walk_screen(screen, [](object_rec& object) {
        scr_px_addin_cleanup(object);
        return 0;
    });
}

void scr_start_widget_timeouts(const screen_rec& screen) {
    if (!rt_busy_flags.empty()) return;
    for (const element_rec* element : screen.elements) {
        const int seconds = leading_integer(element->field->items.text(ItemCode::idle_timeout));
        if (seconds > 0) key_set_widget_timeout(screen.handle, element->field_number, seconds);
    }
}

void scr_install_screen_menu(screen_rec& screen) {
    std::string script(screen.items.text(ItemCode::menu_script));
    const std::string menu(screen.items.text(ItemCode::menu_name));
    if ((script.empty() && menu.empty()) || scr_internal_open || rt_busy_flags.has(BusyFlag::no_presentation)) return;

    // Sent as the exports send it, but memory running out fails the open as a whole instead of leaving the screen
    // without its menu.
    const ScreenHandle handle = screen.handle;
    menu_ensure_menu_attr(screen);
    const auto load = [&] { return menu_send([&] { return menu_load_script(MNL_SCREEN, script.c_str()); }); };
    if (!script.empty() && load() < 0) {
        show_menu_error(SM_MENU_SCRIPT_LOAD, script);
        if (menu.empty() || !is_current_screen(handle)) return;
        script.clear();
    }
    const auto install = [&](const char* from) {
        return menu_send([&] { return menu_install(MNS_SCREEN, MNL_ANY, from, or_null(menu)); }) >= 0;
    };
    if (!install(or_null(script)) && (script.empty() || !install(nullptr))) {
        show_menu_error(SM_MENU_INSTALL, menu.empty() ? "first menu" : menu);
    }
}

}  // namespace kov
