#include "menus/menu/character_menus.h"

#include <algorithm>
#include <exception>

#include <kov/cursor.h>
#include <kov/ldb.h>
#include <kov/screens.h>

#include "menus/menu/manager.h"
#include "menus/menu/menu_screens.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/memory.h"
#include "runtime/qz/memory_images.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"
#include "screen/dialogue/control_strings.h"
#include "screen/display/display.h"
#include "screen/display/marks.h"
#include "screen/input/input_state.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_options.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_state.h"
#include "screen/windows/open_options.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_open.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

struct Bar {
    MenuScreens screens;
    std::unique_ptr<screen_rec> window;
};

Bar& bar() { return immortal<Bar>(); }

void redraw_windows() {
    for (screen_rec* window = base_screen; window; window = window->above) win_invalidate(*window);
    scr_mark_line_repaint(0);
    display_state.full_repaint = true;
}

// Outside menu mode the bar lies under the base form, without being part of the stack.
void park_bar_window() {
    if (screen_rec* const window = bar().window.get(); window && !find_screen(window->handle))
        window->above = base_screen;
}

// What the screen manager does differently while a menu is open.
class MenuSettings {
public:
    MenuSettings() { sm_keyoption(EXIT, KEY_XLATE, MNBR); }
    MenuSettings(const MenuSettings&) = delete;
    MenuSettings& operator=(const MenuSettings&) = delete;
    ~MenuSettings() {
        sm_dd_able(data_blocks_);
        sm_keyfilter(key_filter_);
    }

private:
    static std::optional<std::string_view> image_named(std::string_view name);

    DefaultKeyOptions keys_;
    int data_blocks_ = sm_dd_able(false);
    int key_filter_ = sm_keyfilter(false);
    ScopedValue<decltype(memres_menu_images)> images_{memres_menu_images, image_named};
};

// One dialogue with the bar or a pop-up. Every window opened above the application's during it is a menu's.
class MenuMode {
public:
    static inline MenuMode* current = nullptr;

    explicit MenuMode(MenuScreens& screens) : screens_(screens) {
        current = this;
        settings_.emplace();
        if (current_screen && current_screen->current_element) scr_mark_field_changed(*current_screen->current_element);
    }
    MenuMode(const MenuMode&) = delete;
    MenuMode& operator=(const MenuMode&) = delete;
    ~MenuMode() {
        current = nullptr;
        redraw_windows();
    }

    bool is_suspended() const { return suspensions_ > 0; }

    // Application code sees only the application's windows and settings.
    void suspend() {
        if (suspensions_++ > 0) return;
        settings_.reset();
        while (stack_top && is_menu_window(*stack_top)) {
            set_aside_.push_back(stack_top);
            win_unlink(*stack_top);
        }
        depth_ = std::exchange(win_submenu_depth, 0);
        park_bar_window();
        redraw_windows();
    }

    void resume() {
        if (!is_suspended() || --suspensions_ > 0) return;
        for (; !set_aside_.empty(); set_aside_.pop_back()) win_link_on_top(*set_aside_.back());
        win_submenu_depth = depth_;
        settings_.emplace();
        redraw_windows();
    }

    std::optional<std::string_view> image_named(std::string_view name) {
        image_ = screens_.pull_down_image(name);
        return image_ ? std::optional<std::string_view>(*image_) : std::nullopt;
    }

private:
    bool is_menu_window(const screen_rec& window) const {
        return &window == bar().window.get() || window.handle > newest_before_;
    }

    MenuScreens& screens_;
    const ScreenHandle newest_before_ = next_screen_handle();
    const ScopedValue<int> depth_before_{win_submenu_depth, 0};
    const ScopedValue<bool> latch_before_{inp_submenu_latch, true};
    std::optional<MenuSettings> settings_;
    std::optional<std::string> image_;
    int suspensions_ = 0;
    std::vector<screen_rec*> set_aside_;
    int depth_ = 0;
};

std::optional<std::string_view> MenuSettings::image_named(std::string_view name) {
    return MenuMode::current->image_named(name);
}

// Memory that runs out before the bar's window goes leaves it in place, whole.
void free_bar() {
    screen_rec* const window = bar().window.get();
    if (!window) return;
    screen_rec* const above = std::exchange(window->above, nullptr);
    try {
        scr_destroy_screen(*window);
    } catch (const std::exception&) {
        window->above = above;
        throw;
    }
    (void)bar().window.release();
}

void build_bar() {
    free_bar();
    bar().screens = MenuScreens(menu_shown_bar(menu_bar_install()));
    bar().window = bar().screens.make_bar();
    screen_rec& window = *bar().window;
    window.handle = next_screen_handle();
    window.flags = {ScreenFlag::menu_mode, ScreenFlag::internal};
    window.first_visible_line = window.last_visible_line = window.first_visible_column = 0;
    window.last_visible_column = static_cast<uint8_t>(window.columns - 1);
    window.display_line_offset = window.display_column_offset = 0;
    park_bar_window();
    scr_mark_line_repaint(0);
    display_state.full_repaint = true;
}

void update_viewport_menu() {
    const screen_rec* const screen = current_screen;
    const auto enable = [](const char* item, bool active) {
        sm_n_mnitem_change(MNL_APPLIC, system_menu_script, viewport_menu_name, item, MNI_ACTIVE, active, nullptr);
    };
    enable("sm_vp_move", screen != nullptr);
    enable("sm_vp_offset", screen != nullptr);
    enable("sm_vp_resize",
           screen && (!screen->has(ScreenFlag::not_resizable) || screen->has(ScreenFlag::display_only)));
    enable("sm_vp_next", screen && screen->below);
}

bool pointer_is_on_system_item() {
    constexpr int system_item_width = 2;
    return option(MB_SYSTEM) == 0 && mouse_state.line == 0 && mouse_state.column < system_item_width;
}

int read_bar() {
    for (;;) {
        const int key = sm_input(IN_MENU);
        if (key == MDBL && pointer_is_on_system_item()) return CLAPP;
        if (!key_is_character(key) && key != MNBR && key != MDBL) return key;
        if (!menu_popup_request.pending) return key == MDBL ? MDBL : 0;
    }
}

// A chosen item's command is delivered as JCTL.
int key_for(const MenuScreens& screens, int key) {
    const std::string* const command = screens.command_of(key);
    if (!command) return key;
    if (command->empty()) return 0;
    app_bind_menu_command(*command);
    return JCTL;
}

int read_popup(MenuScreens& screens) {
    const MenuMode mode(screens);
    {
        const ScopedValue internal(scr_internal_open, true);
        const ScopedValue plain_window(win_open_options, {});
        const OpenPlace place{std::max(menu_popup_request.line, 0), std::max(menu_popup_request.column, 0)};
        if (!stack_top || win_open_by_name(MenuScreens::name_of(MenuScreens::top_menu), place) != 0) return 0;
    }
    stack_top->flags.set({ScreenFlag::menu_mode, ScreenFlag::submenu});
    win_submenu_depth = 1;
    const int key = sm_input(IN_MENU | IN_FORM_GONE);
    sm_submenu_close();
    return key;
}

}  // namespace

int menu_char_level() {
    return MenuMode::current && !MenuMode::current->is_suspended() ? win_submenu_depth : no_menu_level;
}

screen_rec* menu_char_bar_window() { return bar().window.get(); }

int menu_char_reserved_lines() {
    return menu_char_enabled ? std::clamp(option(MB_LINES_PROT), 0, display_state.usable_lines - 1) : 0;
}

int menu_char_run_bar() {
    if (MenuMode::current) return MNBR;  // it closes the menu that is open
    if (!bar().window) return 0;
    update_viewport_menu();
    build_bar();
    int key = 0;
    {
        const MenuMode mode(bar().screens);
        screen_rec& window = *bar().window;
        win_link_on_top(window);
        scr_set_current_field(window, window.element(1));
        key = read_bar();
        sm_submenu_close();
        win_unlink(window);
    }
    key = key_for(bar().screens, key);
    build_bar();
    scr_status_redraw();
    return key;
}

int menu_char_run_popup() {
    const menu_install_rec* const install = MenuMode::current ? nullptr : menu_get_popup();
    if (!install) return 0;
    MenuScreens screens(menu_shown_popup(*install));
    // The pop-up is an internal window, so that the screen below it is not left; its functions are run here.
    const ShownMenu& menu = screens.menu(MenuScreens::top_menu);
    if (!menu.entry_function.empty()) app_run_control_string(menu.entry_function);
    const int key = read_popup(screens);
    if (bar().window) build_bar();
    if (!menu.exit_function.empty()) app_run_control_string(menu.exit_function);
    const bool dismissed =
        key_is_character(key) || key == EXIT || key == MNBR || key == FORM_GONE || key == close_application_key;
    return dismissed ? 0 : key_for(screens, key);
}

void menu_char_leave_mode() {
    if (MenuMode::current) MenuMode::current->suspend();
}

void menu_char_enter_mode() {
    if (MenuMode::current) MenuMode::current->resume();
}

// An open menu keeps its windows; the bar is built again when it closes.
void menu_char_bar_changed() {
    if (!MenuMode::current) build_bar();
}

int menu_char_alt_key(int key) {
    const int letter = key_split_modifiers(key_code_to_label(key)).base;
    const bool is_system_item = letter == '=' && option(MB_SYSTEM) == 0 && bar().window;
    if (MenuMode::current || (!is_system_item && menu_mnemonic_state(letter) != MnemonicState::active)) return key;
    sm_ungetkey(letter);
    return MNBR;
}

void menu_char_shut_down() {
    // The program may be ending from within an open menu, whose bar is then on the stack or freed with it.
    if (MenuMode::current) {
        static_cast<void>(bar().window.release());
    } else {
        free_bar();
    }
}

}  // namespace kov
