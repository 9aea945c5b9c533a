#include <algorithm>
#include <array>
#include <list>

#include <kov/cursor.h>
#include <kov/dialogs.h>

#include "runtime/boundary.h"
#include "runtime/bytes.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/dialogs/dialog_window.h"
#include "screen/display/display.h"
#include "screen/keys/key_options.h"
#include "screen/messages/message_display.h"
#include "screen/messages/prompt.h"
#include "screen/messages/text_lines.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"
#include "screen/windows/viewport.h"

namespace kov {
namespace {

constexpr int most_buttons = 5;

// By the style's button bits; an unused place is 0.
constexpr std::array<int, most_buttons> button_sets[SM_MB_BUTTONMASK + 1] = {
    {SM_IDOK},
    {SM_IDOK, SM_IDCANCEL},
    {SM_IDABORT, SM_IDRETRY, SM_IDIGNORE},
    {SM_IDYES, SM_IDNO, SM_IDCANCEL},
    {SM_IDYES, SM_IDNO},
    {SM_IDRETRY, SM_IDCANCEL},
    {SM_IDYES, SM_IDYESALL, SM_IDNO, SM_IDCANCEL},
    {SM_IDOK, SM_IDOKALL},
    {SM_IDOK, SM_IDHELP},
    {SM_IDOK, SM_IDCANCEL, SM_IDHELP},
    {SM_IDABORT, SM_IDRETRY, SM_IDIGNORE, SM_IDHELP},
    {SM_IDYES, SM_IDNO, SM_IDCANCEL, SM_IDHELP},
    {SM_IDYES, SM_IDNO, SM_IDHELP},
    {SM_IDRETRY, SM_IDCANCEL, SM_IDHELP},
    {SM_IDYES, SM_IDYESALL, SM_IDNO, SM_IDNOALL, SM_IDCANCEL},
    {SM_IDOK},
};

struct ButtonLabel {
    int message;
    const char* fallback;
};

// By id, from SM_IDOK.
constexpr ButtonLabel button_labels[] = {
    {SM_MB_OKLABEL, "Ok"},           {SM_MB_CANCELLABEL, "Cancel"},   {SM_MB_ABORTLABEL, "Abort"},
    {SM_MB_RETRYLABEL, "Retry"},     {SM_MB_IGNORELABEL, "Ignore"},   {SM_MB_YESLABEL, "Yes"},
    {SM_MB_NOLABEL, "No"},           {SM_MB_HELPLABEL, "Help"},       {SM_MB_YESALLLABEL, "Yes to all"},
    {SM_MB_OKALLLABEL, "OK to all"}, {SM_MB_NOALLLABEL, "No to all"},
};

const ButtonLabel& label_of(int id) { return button_labels[id - SM_IDOK]; }

MessageButton make_button(int id) {
    const char* text = sm_msgfind(label_of(id).message);
    MessageButton button{.id = id, .key = '0' + id, .label = text ? text : label_of(id).fallback};
    if (const auto accelerator = Caption(button.label).accelerator) {
        button.accelerator_position = static_cast<int>(*accelerator) + 1;
    }
    return button;
}

MessageRequest make_request(std::string_view title, int style, std::string_view icon_name) {
    MessageRequest request{.title = std::string(title), .style = style, .icon_name = std::string(icon_name)};
    for (const int id : button_sets[style & SM_MB_BUTTONMASK]) {
        if (id != 0) request.buttons.push_back(make_button(id));
    }
    const int index = (style & SM_MB_DEFMASK) / SM_MB_DEFBUTTON2;
    if (index < std::ssize(request.buttons) && request.buttons[index].id != SM_IDHELP) request.default_button = index;
    for (const int id : {SM_IDCANCEL, SM_IDOK, SM_IDNO}) {
        if (std::ranges::find(request.buttons, id, &MessageButton::id) == request.buttons.end()) continue;
        request.exit_button = id;
        break;
    }
    return request;
}

int default_id(const MessageRequest& box) { return box.buttons[box.default_button].id; }

bool has_button(const MessageRequest& box, int id) {
    return std::ranges::find(box.buttons, id, &MessageButton::id) != box.buttons.end();
}

std::optional<int> cancelling_button(const MessageRequest& box) {
    return box.exit_button != 0 ? std::optional(box.exit_button) : std::nullopt;
}

// The id that a key of the presentation interface's dialog stands for; any other key stays itself.
int translate_dialog_key(const MessageRequest& box, int key) {
    for (const MessageButton& button : box.buttons) {
        const bool is_accelerator =
            button.accelerator_position > 0 && key_is_character(key) &&
            to_lower(static_cast<char>(key)) == to_lower(button.label[button.accelerator_position]);
        if (key == button.key || is_accelerator) return button.id;
    }
    return key;
}

template <typename ReadKey>
int await_button(const MessageRequest& box, ReadKey read_key) {
    for (;;) {
        const int key = read_key();
        if (has_button(box, key)) return key;
        // These two would come again at once, for ever.
        if (key == ABORT || key == FORM_GONE) return cancelling_button(box).value_or(default_id(box));
        if (key != EXIT && key != CLWIN && key != close_application_key) continue;
        if (const std::optional<int> id = cancelling_button(box)) return *id;
        sm_bel();
    }
}

int text_width() {
    constexpr int widest_dialog = 80;
    constexpr int margins = 5;
    return (display_hook ? std::min(display_state.columns, widest_dialog) : display_state.columns) - margins;
}

int ask_interface(MessageRequest& box, std::string_view text) {
    if (send_notice(PX_EV_FORWARD_A03) != 0) {
        for (const std::string_view line : msg_wrap_lines(text, text_width())) box.text.append(line) += '\n';
    } else {
        box.text = msg_replace_breaks(text, "\n");
    }
    const MessageDialog dialog(box);
    if (dialog.answer() != 0) return dialog.answer();
    return await_button(box, [&box] { return translate_dialog_key(box, sm_getkey()); });
}

int answer_in_batch(const MessageRequest& box, std::string_view text) {
    msg_log_wrapped(box.title, text);
    if (default_id(box) != SM_IDOK) msg_log_answer(label_of(default_id(box)).fallback);
    return default_id(box);
}

// The box on the character display.

constexpr std::string_view box_screen = "kmmsgbox";
constexpr std::string_view message_array = "message";
constexpr int text_line = 2;
constexpr int text_column = 2;
constexpr int lines_around_text = 5;
constexpr int button_padding = 2;

std::string icon_title(int style) {
    switch (style & SM_MB_ICONMASK) {
        case SM_MB_ICONSTOP: return sm_msg_get(SM_MB_STOP);
        case SM_MB_ICONQUESTION: return sm_msg_get(SM_MB_QUESTION);
        case SM_MB_ICONWARNING: return sm_msg_get(SM_MB_WARNING);
        case SM_MB_ICONINFORMATION: return sm_msg_get(SM_MB_INFORMATION);
        default: return {};
    }
}

std::string window_title(const MessageRequest& box) {
    const std::string icon = icon_title(box.style);
    if (icon.empty() && box.title.empty()) return {};
    const std::string title = " " + icon + (icon.empty() || box.title.empty() ? "" : " ") + box.title + " ";
    return title.substr(0, max_item_data - 1);
}

int title_width(const screen_rec& screen) {
    constexpr int border_columns = 2;
    constexpr int system_menu_columns = 3;
    int width = static_cast<int>(screen.items.text(ItemCode::title).size());
    if (screen.style.has(ScreenStyle::border)) {
        width += border_columns + (screen.style.has(ScreenStyle::system_menu) ? system_menu_columns : 0);
    }
    return width;
}

int button_width(const MessageButton& button) {
    return static_cast<int>(Caption(button.label).text.size()) + button_padding;
}

int buttons_width(const MessageRequest& box) {
    int width = 0;
    for (const MessageButton& button : box.buttons) width += button_width(button);
    return width;
}

// The fields "button1" to "button5"; fewer when the screen lacks one.
std::vector<field_rec*> find_button_fields(const DialogWindow& window) {
    std::vector<field_rec*> fields;
    for (int number = 1; number <= most_buttons; ++number) {
        if (field_rec* field = window.field("button" + std::to_string(number))) fields.push_back(field);
    }
    return fields;
}

void lay_out_buttons(const MessageRequest& box, const std::vector<field_rec*>& fields, ScreenSize size) {
    const int count = static_cast<int>(box.buttons.size());
    const int gap = std::max((size.columns - buttons_width(box) - 2 * text_column) / (count + 1), 1);
    int column = text_column + gap;
    for (int index = 0; index < count; ++index) {
        const MessageButton& button = box.buttons[index];
        field_rec& field = *fields[index];
        dialog_place_field(field, size.lines - 2, column);
        obj_set_field_length(field, button_width(button), button_width(button));
        dialog_set_caption(field, Caption(button.label));
        std::string key;
        append_u16(key, button.id);
        scr_item_set(field.items, ItemCode::return_key, key);
        column += button_width(button) + gap;
    }
}

bool lay_out_box(const DialogWindow& window, const MessageRequest& box, std::string_view text) {
    const std::vector<field_rec*> buttons = find_button_fields(window);
    field_rec* array = window.field(message_array);
    if (!array || std::ssize(buttons) != most_buttons) return false;

    screen_rec& screen = *window.screen();
    scr_item_set_text(screen.items, ItemCode::title, window_title(box));
    for (size_t unused = box.buttons.size(); unused < buttons.size(); ++unused) obj_delete_widget(*buttons[unused]);

    const std::vector<std::string_view> lines = msg_wrap_lines(text, text_width());
    const int row_width = buttons_width(box) + static_cast<int>(box.buttons.size()) + 1 + 2 * text_column;
    const int width = std::max({row_width, widest_line(lines) + 2 * text_column, title_width(screen)});
    const int rows = std::max(std::min<int>(std::ssize(lines), dialog_room_lines() - lines_around_text), 1);
    const ScreenSize size{rows + lines_around_text, std::min(width, display_state.columns)};

    // The widgets are moved on a screen with room for both their old and their new places.
    scr_set_size_of(screen, size.lines, size.columns);
    lay_out_buttons(box, buttons, size);
    dialog_place_field(*array, text_line, text_column);
    dialog_fill_lines(*array, lines, rows);
    obj_screen_rebuild(screen);
    scr_set_size_of(screen, size.lines, size.columns);

    inp_goto_field(*buttons[box.default_button], 1);
    window.centre();
    return true;
}

int ask_on_display(const MessageRequest& box, std::string_view text) {
    const DialogWindow window(box_screen, OpenPlace{0, 0});
    if (window.open_result() != 0) return window.open_result();
    if (!lay_out_box(window, box, text)) return -1;

    std::list<ScopedKeyRouting> routings;
    for (const int key : {XMIT, TAB, NL, BACK, LARR, RARR, DARR, UARR, MOUS}) routings.emplace_back(key, EXECUTE);
    for (const int key : {EXIT, CLWIN}) routings.emplace_back(key, RETURN);
    return await_button(box, [] { return sm_input(IN_AUTO | IN_FORM_GONE); });
}

}  // namespace
}  // namespace kov

using namespace kov;

int sm_message_box(const char* text, const char* title, int style, const char* icon) try {
    MessageRequest box = make_request(text_view(title), style, text_view(icon));
    if (rt_quiet_mode) return default_id(box);

    const ScopedValue input_state(inp_input_state, {InputState::message_window, InputState::message_box});
    const std::string body(msg_take_bells(text_view(text)));
    // An application that runs unattended logs the box, as it does its messages and questions, with or without
    // windows.
    if (rt_batch_mode) return answer_in_batch(box, body);
    return display_hook ? ask_interface(box, body) : ask_on_display(box, body);
}
KOV_BOUNDARY(-1)
