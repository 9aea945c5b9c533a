// Mnemonics and accelerators of the menu bar.
#include <array>
#include <unordered_set>

#include "menus/menu/character_menus.h"
#include "menus/menu/installs.h"
#include "menus/menu/manager.h"
#include "menus/menu/trees.h"
#include "runtime/setup/key_tables.h"
#include "runtime/text.h"
#include "screen/dialogue/control_strings.h"
#include "screen/keys/key_codes.h"

namespace kov {
namespace {

std::array<MnemonicState, first_logical_key> menu_mnemonic_table{};

class AcceleratorSearch {
public:
    AcceleratorSearch(const menu_install_rec& install, int key) : install_(install), key_(key) {}

    const menu_item_rec* find(const menu_rec& menu, int depth = 0) {
        if (depth >= deepest_submenu || !visited_.insert(&menu).second) return nullptr;
        for (const auto& item : menu.items) {
            if (!item->flags.has(MenuFlag::active)) continue;
            if (item->accelerator == key_ && item->flags.has(MenuFlag::accelerator_active)) return item.get();
            const menu_rec* const submenu = item->type == MI_SUBMENU ? menu_submenu_in(install_, *item) : nullptr;
            if (const menu_item_rec* const found = submenu ? find(*submenu, depth + 1) : nullptr) return found;
        }
        return nullptr;
    }

private:
    const menu_install_rec& install_;
    int key_;
    std::unordered_set<const menu_rec*> visited_;
};

bool is_alt_character(int key) {
    const SplitKey split = key_split_modifiers(key_code_to_label(key));
    return key > 0 && split.modifiers.without(KeyModifier::shift) == KeyModifier::alt && key_is_character(split.base);
}

}  // namespace

void menu_build_mnemonic_table(const menu_rec& menu) {
    menu_mnemonic_table.fill(MnemonicState::none);
    for (const auto& item : menu.items) {
        const std::string_view label = item->label ? rt_skip_blanks(*item->label) : std::string_view();
        if (item->mnemonic < 0 || item->mnemonic >= std::ssize(label)) continue;
        const int code = key_split_modifiers(key_code_to_label(static_cast<unsigned char>(label[item->mnemonic]))).base;
        if (!key_is_character(code)) continue;
        menu_mnemonic_table[code] = item->flags.has(MenuFlag::active) ? MnemonicState::active : MnemonicState::inactive;
    }
}

int menu_key_set_enable(std::string_view name, bool on) {
    const std::optional<bool> was_on = key_table_enable(name, on);
    return was_on ? int{*was_on} : -1;
}

MnemonicState menu_mnemonic_state(int code) {
    return key_is_character(code) ? menu_mnemonic_table[code] : MnemonicState::none;
}

int menu_try_accelerator(int key) {
    if (menu_char_enabled && is_alt_character(key)) return menu_char_alt_key(key);
    const menu_install_rec* const install = menu_bar_install();
    if (key == 0 || !menu_manager_active || !install) return key;
    const menu_item_rec* const item = AcceleratorSearch(*install, key).find(*install->menu());
    if (!item || !item->control) return key;
    app_bind_menu_command(*item->control);
    return JCTL;
}

}  // namespace kov
