// The screens that show menus on the character display: one field for each item.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "menus/menu/shown_menus.h"

namespace kov {

struct screen_rec;

class MenuScreens {
public:
    static constexpr size_t top_menu = 0;

    MenuScreens() = default;
    explicit MenuScreens(ShownMenus menus) : menus_(std::move(menus)) {}

    const ShownMenu& menu(size_t index) const { return menus_[index]; }

    // The top menu as a line as wide as the display. What does not fit moves into a submenu.
    std::unique_ptr<screen_rec> make_bar();
    // The screen name by which a menu is opened as a pull-down, and its screen file; nothing for any other name.
    static std::string name_of(size_t index);
    std::optional<std::string> pull_down_image(std::string_view name);

    // Choosing an item ends the input loop with a key of its own. The item's control string; null for any other key.
    const std::string* command_of(int key) const;

private:
    std::string pull_down_image(size_t index);
    void move_overflow_to_submenu(int room);
    void add_field(screen_rec& screen, const ShownItem& item, int line, int column, std::string text,
                   bool has_check_column);

    ShownMenus menus_;
    std::vector<std::string> commands_;
};

}  // namespace kov
