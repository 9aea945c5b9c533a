// Random keys and clicks over a screen with every kind of widget, whose hooks now and then close it, cover it or
// move its cursor.
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/screens.h>

#include "kpl/functions/rows.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "support/screens.h"
#include "support/scripted_mouse.h"
#include "support/session.h"

namespace kov::test {
namespace {

constexpr std::string_view rich_screen = R"toml(
border = true
system_menu = true
lines = 22
columns = 64
default_button = "ok"
cancel_button = "cancel"
help_screen = "plain"
exit_function = "meddle()"
sync = [{members = ["left", "right"]}]
group = [
    {members = ["radio1", "radio2"], entry_function = "meddle()", exit_function = "meddle()", validation_func = "meddle()"},
    {members = ["many"], choice = "any", exit_function = "meddle()"},
    {members = ["one"]}]
box = [
    {type = "tab_control", line = 12, column = 1, lines = 9, columns = 40, members = ["card1", "card2"]},
    {type = "grid", line = 13, column = 2, lines = 7, columns = 16, members = ["cell1", "cell2"], card = "card1", column_titles = "PV_AUTO_LETTER", row_titles = "PV_AUTO_NUMBER", column_move_resize = true, stripe_current_row = true, entry_function = "meddle()", exit_function = "meddle()", row_entry_func = "meddle()", row_exit_func = "meddle()", validation_func = "meddle()"}]
field = [
    {name = "text", line = 1, column = 2, length = 4, max_data_length = 9, horiz_scroll_bar = true, select_on_entry = true, next_tab_stop = "right[4]|ok", selection_screen = "choices"},
    {name = "mask", line = 1, column = 10, length = 6, keystroke_filter = "PV_EDIT_MASK", edit_mask = "9-99/A", help_screen = "editor"},
    {name = "amount", line = 1, column = 20, length = 3, max_data_length = 6, justification = "PV_RIGHT", keystroke_filter = "PV_DIGITS_ONLY"},
    {name = "yes", line = 1, column = 26, length = 1, keystroke_filter = "PV_YES_NO", auto_help = "plain"},
    {name = "menu", line = 1, column = 30, text = "Menu", menu_field = true, input_protection = true, submenu = "choices"},
    {name = "combo", type = "combo_box", line = 1, column = 38, length = 5, drop_down_data = ["x", "y"]},
    {name = "option", type = "option_menu", line = 1, column = 48, length = 5, drop_down_data = ["x", "y"]},
    {name = "left", line = 4, column = 2, length = 3, elements = 4, max_occurrences = 30, vert_scroll_bar = true, text = ["a", "b c", "", "d", "e", "f"]},
    {name = "right", line = 4, column = 8, length = 3, max_data_length = 90, elements = 4, max_occurrences = 30},
    {name = "many", type = "list_box", line = 4, column = 14, length = 3, elements = 3, max_occurrences = 6, circular = true, text = ["a", "b", "c", "d", "e"], double_click = "^nop"},
    {name = "one", type = "list_box", line = 4, column = 20, length = 3, elements = 3, text = ["a", "b", "c"]},
    {name = "notes", type = "multiline_text", line = 4, column = 26, length = 6, elements = 3, max_occurrences = 6, word_wrap = true},
    {name = "radio1", type = "radio_button", line = 4, column = 36, text = "r", mnemonic_position = 1},
    {name = "radio2", type = "radio_button", line = 5, column = 36, text = "s"},
    {name = "check", type = "check_box", line = 6, column = 36, text = "c"},
    {name = "level", type = "horizontal_scale", line = 10, column = 2, length = 12},
    {name = "height", type = "vertical_scale", line = 4, column = 56, length = 3},
    {name = "ok", type = "push_button", line = 10, column = 20, text = "OK"},
    {name = "cancel", type = "push_button", line = 10, column = 26, text = "Cancel"},
    {name = "card1", type = "tab_card", text = "One", card_entry_func = "meddle()", card_exit_func = "meddle()", hide_function = "meddle()"},
    {name = "card2", type = "tab_card", text = "Two", expose_function = "meddle()"},
    {name = "cell1", type = "single_line_text", length = 6, text = ["1", "2", "3", "4", "5", "6"]},
    {name = "cell2", type = "single_line_text", length = 9},
    {name = "behind", line = 15, column = 4, length = 5, card = "card2"}]
)toml";

constexpr int screen_lines = 25;
constexpr int screen_columns = 66;
constexpr int most_windows = 6;

std::minstd_rand dice;
// Hooks that kept moving the cursor would never let it settle.
int meddling_left = 0;

int meddle() {
    constexpr unsigned one_in = 40;
    if (meddling_left == 0 || dice() % one_in != 0) return 0;
    --meddling_left;
    switch (dice() % 5) {
        case 0: sm_close_screen(); break;
        case 1: sm_r_form("rich"); break;
        case 2: sm_r_window("plain", 3, 3); break;
        case 3: sm_gofield(static_cast<int>(dice() % 50)); break;
        default: return -1;
    }
    return 0;
}

int meddle_in_field(int, char*, int, int) { return meddle(); }

int pass_keys_on(unsigned code, int argument, void*) { return code == PX_EV_KEY.code ? argument : 0; }

struct Stage {
    Stage() {
        install_kpl_functions({KPL_FUNCTION(meddle, "()")});
        install_single_hook(HookKind::default_field, hook_row("meddle", meddle_in_field));
        define_screen("rich", rich_screen);
        define_screen("plain", "label = [{line = 0, column = 0, text = 'Help'}]");
        define_screen("editor", "field = [{line = 0, column = 0, length = 9}]");
        define_screen("choices",
                      "field = [{line = 0, column = 0, elements = 2, text = ['A', 'B'], menu_field = true}]");
        sm_keyoption(LP, KEY_ROUTING, KEY_IGNORE);
    }

    void script_step(uint8_t kind, uint8_t value) {
        constexpr std::string_view characters = "ab1 9y-";
        // These also lead out of help, zoom and window sizing, which would otherwise take most of a run.
        constexpr int usual_keys[] = {TAB, TAB, TAB, NL, NL, EXIT, DARR, ZOOM, ALTR};
        const int line = static_cast<int>(dice() % screen_lines);
        const int column = value % screen_columns;
        switch (kind % 6) {
            case 0: mouse.click(line, column, static_cast<ScriptedMouse::With>(value % 3)); break;
            case 1: value % 4 == 0 ? mouse.double_click(line, column) : mouse.press(line, column); break;
            case 2: session.terminal.press(characters[value % characters.size()]); break;
            case 3: session.terminal.press(usual_keys[value % std::size(usual_keys)]).then([] { meddle(); }); break;
            default: session.terminal.press(first_logical_key + value % (last_logical_key - first_logical_key + 1));
        }
    }

    Session session;
    ScriptedMouse mouse{session.terminal};
};

void play(std::span<const uint8_t> bytes) {
    static Stage& stage = immortal<Stage>();
    if (bytes.size() < 2) return;

    dice.seed(bytes[0]);
    const ScopedValue saved_options(options, options);
    const ScopedValue interface(display_hook, bytes[0] % 3 == 0 ? pass_keys_on : nullptr);
    options[IN_VALID] = bytes[0] % 2;
    options[IN_VARROW] = options[IN_HARROW] = bytes[1] % (OK_SKIPTBNXT + 1);
    for (size_t index = 2; index + 1 < bytes.size(); index += 2) stage.script_step(bytes[index], bytes[index + 1]);

    meddling_left = static_cast<int>(bytes.size());
    for (sm_r_form("rich"); !stage.session.terminal.script_finished(); sm_input(IN_AUTO)) {
        if (!base_screen || base_screen->name != "rich" || sm_wcount() > most_windows) sm_r_form("rich");
    }
    meddling_left = 0;
    key_discard_typeahead();
    stage.session.terminal.forget_history();
    stage.session.messages.clear();
}

}  // namespace
}  // namespace kov::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kov::test::play({data, size});
    return 0;
}
