// Which help a key asks for, and help mode.
#include "screen/help/help.h"

#include <initializer_list>

#include <kov/dialogs.h>
#include <kov/display_attributes.h>
#include <kov/help.h>
#include <kov/keys.h>
#include <kov/messages.h>
#include <kov/mouse.h>

#include "fields/constants.h"
#include "kpl/functions/rows.h"
#include "menus/grids/grid.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/help/help_screens.h"
#include "screen/help/zoom.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_state.h"

namespace kov {
namespace {

constexpr const char* help_mode_text = "HELP mode";
constexpr std::string_view contents_tag = "  ";

struct HelpState {
    std::optional<MenuHelp> pending_menu;
    bool help_mode = false;
    std::optional<StatusMessage> message_before_help_mode;
};

HelpState& state() { return immortal<HelpState>(); }

enum class ExternalHelp { shown, refused, no_tag };

ExternalHelp external_help(std::string_view tag) {
    const installed_function_rec* hook = single_hook(HookKind::help);
    if (!hook) return ExternalHelp::refused;
    if (tag.empty()) return ExternalHelp::no_tag;

    const auto function = function_as<int(const char*)>(hook->function);
    const std::string topic(tag);
    const OutsideMenuMode outside_menus;
    return function(topic.c_str()) == 0 ? ExternalHelp::shown : ExternalHelp::refused;
}

const element_rec* element_asked_about(int key) {
    if (key == FHLP) return nullptr;
    if (key != CSHLP) return scr_current_element();
    return mouse_state.window() == current_screen ? mouse_state.element() : nullptr;
}

std::string_view item_of(const element_rec* element, ItemCode code) {
    return element ? text_view(grid_find_property_text(*element, code)) : std::string_view();
}

std::string_view screen_item(ItemCode code) { return text_view(scr_current_item_text(code)); }

bool show(std::string_view open_text, HelpPurpose purpose, const element_rec* element) {
    return help_show_screen(open_text, purpose, element) == HelpResult::value_put;
}

// Nothing when the field has none of these items.
std::optional<bool> show_field_screen(const element_rec* element, std::initializer_list<ItemCode> codes) {
    for (const ItemCode code : codes) {
        const std::string_view open_text = item_of(element, code);
        if (open_text.empty()) continue;
        const bool selects = code == ItemCode::selection_screen || code == ItemCode::automatic_selection;
        return show(open_text, selects ? HelpPurpose::selection : HelpPurpose::help, element);
    }
    return std::nullopt;
}

bool help_for_menu(int key) {
    const MenuHelp menu = *state().pending_menu;
    if (external_help(key == FHLP ? screen_item(ItemCode::external_help) : menu.tag) == ExternalHelp::shown)
        return false;
    if (!menu.help_screen.empty()) {
        // The keys pressed on that screen are about it, not about the menu.
        state().pending_menu.reset();
        return show(menu.help_screen, HelpPurpose::help, nullptr);
    }
    if (external_help(contents_tag) == ExternalHelp::shown) return false;
    sm_fqui_msg(SM_NOHELP, nullptr);
    state().pending_menu.reset();
    return false;
}

bool help_for_screen(int key, bool external_available) {
    const auto shown_externally = [=](std::string_view tag) {
        return external_available && external_help(tag) == ExternalHelp::shown;
    };
    if (shown_externally(screen_item(ItemCode::external_help))) return false;
    if (const std::string_view open_text = screen_item(ItemCode::help_screen); !open_text.empty()) {
        return show(open_text, HelpPurpose::help, element_asked_about(key));
    }
    if (!shown_externally(contents_tag)) sm_fqui_msg(key == FHLP ? SM_FRMHELP : SM_NOHELP, nullptr);
    return false;
}

// A hard request, made on entering a field, looks only at the screens that the field wants shown on entry.
bool help_for_key(int key, bool hard) {
    if (state().pending_menu) return help_for_menu(key);

    const ExternalHelp external =
        hard ? ExternalHelp::no_tag
             : external_help(key == FHLP ? screen_item(ItemCode::external_help)
                                         : item_of(element_asked_about(key), ItemCode::external_help));
    if (external == ExternalHelp::shown) return false;
    if (!current_screen) {
        sm_fqui_msg(key == FHLP ? SM_FRMHELP : SM_NOHELP, nullptr);
        return false;
    }
    const std::optional<bool> result =
        hard ? show_field_screen(scr_current_element(), {ItemCode::automatic_help, ItemCode::automatic_selection})
             : show_field_screen(element_asked_about(key), {ItemCode::help_screen, ItemCode::selection_screen,
                                                            ItemCode::automatic_help, ItemCode::automatic_selection});
    if (result || hard) return result.value_or(false);
    return help_for_screen(key, external != ExternalHelp::refused);
}

bool item_selection() {
    const element_rec* element = scr_current_element();
    if (const auto result = show_field_screen(element, {ItemCode::selection_screen, ItemCode::automatic_selection})) {
        return *result;
    }
    if (const std::string_view open_text = screen_item(ItemCode::selection_screen); !open_text.empty()) {
        return show(open_text, HelpPurpose::selection, element);
    }
    sm_fqui_msg(SM_NOHELP, nullptr);
    return false;
}

}  // namespace

bool help_key(int key) {
    const ZoomedFieldScope zoomed;
    switch (key) {
        case HARD_HELP: return help_for_key(HELP, true);
        case HARD_ITSEL:
            if (!current_screen) {
                sm_fqui_msg(SM_NOHELP, nullptr);
                return false;
            }
            return show_field_screen(scr_current_element(), {ItemCode::automatic_selection}).value_or(false);
        case ITSEL: return item_selection();
        default: return help_for_key(key, false);
    }
}

void help_set_pending_menu(std::optional<MenuHelp> help) { state().pending_menu = std::move(help); }

void help_forget() {
    const bool was_in_help_mode = state().help_mode;
    state() = {};
    // The window system's help cursor goes with the mode.
    if (was_in_help_mode) send_notice(PX_EV_FORWARD_C1A, false);
}

void help_mode_set(bool on) {
    if (std::exchange(state().help_mode, on) == on) return;
    if (on) {
        state().message_before_help_mode = scr_status_text_get();
        sm_d_msg_line(help_mode_text, WHITE);
    } else {
        scr_status_text_restore(std::exchange(state().message_before_help_mode, std::nullopt));
    }
    sm_m_flush();
    send_notice(PX_EV_FORWARD_C1A, on);
}

bool inp_help_mode_state() { return state().help_mode; }

void help_install_kpl() {
    static constexpr SymbolicConstant constants[] = {
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/mouse.def>
#undef KOV_CONSTANT
    };
    ref_register_constants(constants);

    install_kpl_functions({
        KPL_FUNCTION(sm_hlp_by_name, "(s)"),
        KPL_FUNCTION(sm_set_help, "()"),
        KPL_FUNCTION(sm_transfer, "(s)"),
        KPL_FUNCTION(sm_mouse_divisors, "(i,i)"),
        KPL_FUNCTION(sm_ms_inquire, "(i)"),
        KPL_FUNCTION(sm_mus_form, "()"),
        KPL_FUNCTION(sm_winsize, "()"),
    });
}

}  // namespace kov

using namespace kov;

int sm_hlp_by_name(const char* screen_name) try {
    const HelpResult result = help_show_screen(text_view(screen_name), HelpPurpose::help, scr_current_element());
    return result == HelpResult::asking_screen_gone ? 0 : static_cast<int>(result);
}
KOV_BOUNDARY(-1)

void sm_set_help(void) try { help_mode_set(true); }
KOV_BOUNDARY_VOID
