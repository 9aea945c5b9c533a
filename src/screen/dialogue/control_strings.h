// Control strings: "name" opens a form, "&name" a window, "!command" runs a command, "^function" calls a function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <kov/dialogue.h>

namespace kov {

struct screen_rec;

// Gives the application its first bindings: the defaults, and those of SMINICTRL, each value being "KEY=command".
void app_init_ctrl_table();

void app_run_control_string(std::string_view text);
// Runs `text`, bound to `key`, as the key's action: KeyInAction::now() answers the key meanwhile.
void app_run_key_control_string(int key, std::string_view text);

// The command bound to a key on the current screen, else in the application.
std::optional<std::string> app_lookup_ctrl(int key);
// Null when the screen does not bind the key. Valid until its bindings change.
const char* app_get_screen_ctrl(const screen_rec& screen, int key);
// An empty command removes the binding. Returns 0, or -5 after a message when the binding is too long.
int app_put_screen_ctrl(screen_rec& screen, int key, std::string_view command, std::string_view label = {});
// Binds a menu item's command to JCTL, the key that the menu then delivers.
void app_bind_menu_command(std::string_view command);

// Takes the bindings from the body of a screen file's control-string block; false when the block is damaged.
bool app_read_ctrl_block(screen_rec& screen, int count, std::string_view body);
// Puts the current screen's name into its field "kov_name", when it has one.
void app_fill_screen_name_field();

}  // namespace kov
