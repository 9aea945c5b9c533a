#include "screen/mouse/system_menu.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/status_line.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "objects/colors.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/dialogs/dialog_window.h"
#include "screen/display/highlights.h"
#include "screen/display/marks.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_options.h"
#include "screen/keys/key_reader.h"
#include "screen/messages/status_line.h"

namespace kov {
namespace {

constexpr std::string_view system_menu_screen = "sysmenu";

// The byte after the key in a choice's return item, as a greyed choice has it.
constexpr char greyed_key_flags = 8;

// Changes the leading bytes of an item and keeps the rest.
void overwrite_item(field_rec& field, ItemCode code, std::string_view bytes) {
    const std::optional<item_rec> item = scr_item_scan(field.items, code);
    std::string data(item ? item->data : std::string_view());
    data.replace(0, std::min(data.size(), bytes.size()), bytes);
    scr_item_set(field.items, code, data);
}

// A greyed choice can still be reached, but only closes the menu.
void disable_choice(field_rec* choice) {
    if (!choice) return;
    overwrite_item(*choice, ItemCode::mnemonic, std::string(1, static_cast<char>(inactive_mnemonic)));
    if (const std::optional<item_rec> key = scr_item_scan(choice->items, ItemCode::return_key)) {
        std::string exit;
        append_u16(exit, EXIT);
        if (key->data.size() > exit.size()) exit += greyed_key_flags;
        overwrite_item(*choice, ItemCode::return_key, exit);
    }
    element_rec& element = choice->first();
    fld_set_element_attr(ref_from_element(element), as_inactive(obj_field_display_attr(element)));
}

void disable_choices(const DialogWindow& menu, const screen_rec& owner) {
    const CellRect area = win_display_area(owner);
    if (area.bottom - area.top + 1 == owner.lines && area.right - area.left + 1 == owner.columns) {
        disable_choice(menu.field("offset"));
    }
    if (owner.has(ScreenFlag::display_only)) return;
    if (owner.has(ScreenFlag::not_resizable)) disable_choice(menu.field("resize"));
    if (!owner.has(ScreenFlag::sibling)) disable_choice(menu.field("next"));
    if (scr_px_flag_value(owner, PxFlag::no_close_item)) disable_choice(menu.field("close"));
}

void queue_keys(std::initializer_list<int> keys) {
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) sm_ungetkey(*key);
}

// Queues the keys that carry out a choice in the owner's input loop. False for a key that is no choice.
bool carry_out(int key) {
    switch (key) {
        case CLWIN:
        case MDBL: queue_keys({CLWIN}); return true;
        case close_application_key: queue_keys({CLWIN, close_application_key}); return true;
        case PF2:
        case PF3:
        case PF4: queue_keys({VWPT, key}); return true;
        case PF5: queue_keys({VWPT, key, XMIT}); return true;
        default: return key == EXIT || key == FORM_GONE || key == ABORT;
    }
}

void show_message(const std::optional<StatusMessage>& message) {
    scr_status_text_restore(message);
    if (!display_hook) sm_m_flush();
}

}  // namespace

int inp_system_menu() {
    if (!current_screen) return 1;
    const ScreenHandle owner = current_screen->handle;
    const CellRect area = win_display_area(*current_screen);
    // A message waiting to be seen gives way to the menu. It comes back once the owner is current again, since a
    // message belongs to the screen that it was given on.
    std::optional<StatusMessage> message;
    {
        const DialogWindow menu(system_menu_screen, OpenPlace{area.top + 1, area.left});
        if (menu.open_result() != 0) return menu.open_result();

        message = scr_status_text_get();
        if (message) show_message(std::nullopt);
        const ScopedValue state(inp_input_state, inp_input_state | InputState::system_menu);
        const ScopedKeyRouting double_click(MDBL, RETURN);
        menu.screen()->flags.set(ScreenFlag::no_empty_test);
        disable_choices(menu, *find_screen(owner));

        while (!carry_out(sm_input(IN_AUTO | IN_FORM_GONE))) continue;
    }
    if (message) show_message(message);
    return 0;
}

}  // namespace kov
