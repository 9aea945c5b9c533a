// The top-level loop, and the nested loops that run until the windows opened inside them are closed.
#pragma once

#include <string_view>

namespace kov {

// The owner handle that a screen gets when it is opened; -1 for none. Screens of one owner close together.
inline int app_owner_context = -1;

// Reads keys and runs their control strings until the application, or the nested loop's last window, is closed.
void app_top_loop();
// Installs the system menus and opens the first screen (may be empty): sm_jtop without the loop.
void app_top_start(std::string_view first_screen);

// Runs a control string that code runs for no key, then the loop until the windows it opened are closed.
void app_run_ctrl_nested(std::string_view control_string);
// As app_run_ctrl_nested, for the control string bound to `key`, which runs as the key's action (KeyInAction), as in
// the loop itself. False when nothing is bound to the key.
bool app_run_key_ctrl_nested(int key);
// Opens a window and runs its AUTO control string in a nested loop. Returns the result of opening it.
int app_open_window_nested(std::string_view open_text);

bool app_loop_is_nested();
// A new base form has replaced the windows of the running nested loop, if there is one.
void app_end_nested_loop();

// Makes `key` the next one that the loop acts on, before it reads any; 0 takes it back.
void app_set_pending_key(int key);
int app_pending_key();
// Forgets the forms passed through and everything else that a dialogue leaves behind.
void app_reset_dialogue();
// True from the moment the user agrees to close the application.
bool app_close_state();

// Closes the current window, or returns to the previous form; on the last form it asks to close the application.
int km_exit();
// Asks whether to close the application and, on Yes, makes the loop end.
void km_appclose();

}  // namespace kov
