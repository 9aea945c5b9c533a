// Keys, clicks and window-system packets over a grid whose cells have editors, on the presentation interface over a
// recording window system. The screen's hooks refuse a cell's value with a message box, open and close a dialog over
// the form, move the cursor and select a cell's text, and the program loses and regains the foreground, while the
// caret, the selection and the cell's editor follow. Whatever the interface asks the window system to select is in
// order and within its field's length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/screens.h>

#include "kpl/functions/rows.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "px/fields/caret.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/input/mouse.h"
#include "px/input/queue.h"
#include "runtime/memory.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "support/presentation/recording_windows.h"
#include "support/screens.h"

namespace kov::test {
namespace {

constexpr std::string_view grid_form = R"toml(
lines = 16
columns = 40
default_button = "ok"
cancel_button = "cancel"
box = [{type = "grid", line = 2, column = 1, lines = 8, columns = 30, members = ["code", "quantity", "city"], column_titles = "PV_AUTO_LETTER", row_titles = "PV_AUTO_NUMBER", column_move_resize = true, stripe_current_row = true, entry_function = "meddle()", exit_function = "meddle()", row_entry_func = "meddle()", row_exit_func = "meddle()", validation_func = "meddle()"}]
field = [
    {name = "note", line = 0, column = 1, length = 10, select_on_entry = true},
    {name = "code", type = "single_line_text", length = 4, max_occurrences = 12, select_on_entry = true, text = ["a1", "b2", "c3", "d4"]},
    {name = "quantity", type = "single_line_text", length = 5, max_data_length = 7, max_occurrences = 12, keystroke_filter = "PV_DIGITS_ONLY", justification = "PV_RIGHT", text = ["1000", "2", "", "30"]},
    {name = "city", type = "single_line_text", length = 8, max_occurrences = 12, text = ["Oslo", "", "Rome"]},
    {name = "ok", type = "push_button", line = 12, column = 2, text = "OK"},
    {name = "cancel", type = "push_button", line = 12, column = 10, text = "Cancel"}]
)toml";

constexpr std::string_view dialog = R"toml(
border = true
field = [{name = "answer", line = 0, column = 0, length = 6, select_on_entry = true},
         {name = "done", type = "push_button", line = 1, column = 0, text = "Done"}]
)toml";

constexpr const char* members[] = {"code", "quantity", "city"};
constexpr int most_windows = 4;

std::minstd_rand dice;
// Hooks that kept refusing or moving the cursor would never let it settle.
int meddling_left = 0;

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "grid_selection_fuzz: %s\n", what.c_str());
    std::abort();
}

px_field_rec* record_of(const char* name, int occurrence = 1) {
    if (!current_screen) return nullptr;
    field_rec* const field = fld_find_record_by_name(*current_screen, name);
    px_array_rec* const array = field ? px_array_of(*field) : nullptr;
    if (!array || array->fields.empty()) return nullptr;
    const auto index = static_cast<size_t>(occurrence - 1);
    return index < array->fields.size() ? &array->fields[index] : &array->first();
}

// The program goes to the background and comes back, as the window system tells it.
void switch_programs() {
    px_pkt_app_focus(false);
    px_caret_reset();
    px_pkt_app_focus(true);
    if (current_screen) px_focus_reset(px_form_of_object(current_screen));
}

int meddle() {
    constexpr unsigned one_in = 6;
    if (meddling_left == 0 || dice() % one_in != 0) return 0;
    --meddling_left;
    switch (dice() % 6) {
        case 0: sm_emsg("That value is refused."); return -1;
        case 1: sm_r_window("dialog", 4, 4); break;
        case 2:
            if (current_screen && current_screen->name == "dialog") sm_close_window();
            break;
        case 3: sm_n_gofield(members[dice() % 3]); break;
        case 4: switch_programs(); break;
        default: return -1;
    }
    return 0;
}

int meddle_in_field(int, char*, int, int flags) {
    // A refusal at validation comes with its message, as an application's does.
    if (!(flags & (K_ENTRY | K_EXIT)) && meddling_left > 0 && dice() % 5 == 0) {
        --meddling_left;
        sm_emsg("Not a known value.");
        return -1;
    }
    return meddle();
}

// What the interface has asked the window system to select in a field is in order and within the field's length.
void check_selections() {
    if (!current_screen) return;
    for (const char* name : {"note", "code", "quantity", "city"}) {
        field_rec* const field = fld_find_record_by_name(*current_screen, name);
        px_array_rec* const array = field ? px_array_of(*field) : nullptr;
        if (!array) continue;
        for (px_field_rec& record : array->fields) {
            const FakeWindow* const window = window_data<FakeWindow>(&record);
            if (!window || !window->selection) continue;
            const SelectionRequest& selection = *window->selection;
            if (selection.start > selection.end || selection.start.character < 0 || selection.start.line < 0)
                finding(std::string("a selection in ") + name + " ends before it starts");
            if (selection.end.character > field->data_length())
                finding(std::string("a selection in ") + name + " ends past the field's text");
        }
    }
}

struct Stage {
    Stage() {
        install_kpl_functions({KPL_FUNCTION(meddle, "()")});
        install_single_hook(HookKind::default_field, hook_row("meddle", meddle_in_field));
        define_screen("grid", grid_form);
        define_screen("dialog", dialog);
        session.show_messages();
    }

    // One thing that the user or the window system does, run when the interface waits for input.
    void script_step(uint8_t kind, uint8_t value) {
        session.user.push_back([kind, value] {
            static constexpr std::string_view characters = "a7 0x";
            static constexpr int usual_keys[] = {TAB,  BACK, NL,   EXIT, XMIT, DARR, UARR,
                                                 LARR, RARR, HOME, EOFD, BKSP, DELE};
            const int occurrence = 1 + value % 6;
            switch (kind % 8) {
                case 0:
                case 1: {
                    px_field_rec* const cell = record_of(members[value % 3], occurrence);
                    if (!cell || !current_screen) break;
                    px_mouse_rec click{.line = 0,
                                       .column = 1 + value % 5,
                                       .form = px_form_of_object(current_screen),
                                       .field = cell,
                                       .occurrence = occurrence,
                                       .double_click = kind % 8 == 1};
                    click.buttons.left = true;
                    px_mouse_event(click);
                    click.buttons.left = false;
                    px_mouse_event(click);
                    break;
                }
                case 2: px_inq_put(characters[value % characters.size()]); break;
                case 3: px_inq_put(usual_keys[value % std::size(usual_keys)]); break;
                case 4: switch_programs(); break;
                case 5:
                    if (current_screen) {
                        field_rec* const field = fld_find_record_by_name(*current_screen, members[value % 3]);
                        if (field) px_pkt_goto_field(*current_screen, field->number(), occurrence, -1);
                    }
                    break;
                case 6:
                    if (px_field_rec* const cell = record_of(members[value % 3], occurrence))
                        px_pkt_put_field(*cell, occurrence, value % 2 ? "12" : "zz");
                    break;
                default: px_inq_put(first_logical_key + value % (last_logical_key - first_logical_key + 1));
            }
        });
    }

    // Once the script is done, the user presses PF12, which the screen leaves to its caller, and between those the
    // keys that lead out of help, zoom, menus and window sizing, until the screen manager takes it: a program that
    // keeps waiting for keys instead is a finding.
    void press_pf12_at_the_end() {
        session.user.push_back([this] {
            constexpr int most_waits = 200;
            constexpr int ways_out[] = {PF12, EXIT, NL, ZOOM, ALTR, TAB, XMIT};
            if (++waits_at_end > most_waits) finding("the program keeps waiting for keys after the script");
            px_inq_put(ways_out[(waits_at_end - 1) % std::size(ways_out)]);
            press_pf12_at_the_end();
        });
    }

    PresentationSession session;
    int waits_at_end = 0;
};

void play(std::span<const uint8_t> bytes) {
    static Stage& stage = immortal<Stage>();
    if (bytes.size() < 2) return;

    dice.seed(bytes[0]);
    for (size_t index = 1; index + 1 < bytes.size(); index += 2) stage.script_step(bytes[index], bytes[index + 1]);

    meddling_left = static_cast<int>(bytes.size());
    stage.waits_at_end = 0;
    stage.press_pf12_at_the_end();
    const size_t most_returns = 1000 + 20 * bytes.size();
    sm_r_form("grid");
    for (size_t returns = 0;; ++returns) {
        if (returns > most_returns) finding("the input loop keeps returning without taking the script's input");
        if (!current_screen || sm_wcount() > most_windows) sm_r_form("grid");
        const int key = sm_input(IN_AUTO);
        check_selections();
        if (key == PF12 && stage.waits_at_end > 0) break;
    }
    stage.session.user.clear();
    meddling_left = 0;
    while (sm_wcount() > 0 && current_screen && current_screen->name == "dialog") sm_close_window();
    key_discard_typeahead();
    px_inq_clear();
    if (std::getenv("GRID_SELECTION_FUZZ_TELL")) {
        std::fprintf(stderr, "opcodes %zu, selections %d, grid edits %d, message boxes %zu, activations %d\n",
                     stage.session.sent.size(), stage.session.times_sent(PX_OP_SEL_SET),
                     stage.session.times_sent(PX_OP_GRID_START_EDIT), stage.session.message_boxes.size(),
                     stage.session.times_sent(PX_OP_FORM_ACTIVATE));
    }
    stage.session.message_boxes.clear();
    stage.session.message_kinds.clear();
    stage.session.sent.clear();
    stage.session.RecordingWindows::notices.clear();
}

}  // namespace
}  // namespace kov::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kov::test::play({data, size});
    return 0;
}
