#include "fields/globals.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include <kov/inquire.h>

#include "fields/constants.h"
#include "fields/field_info.h"
#include "fields/install.h"
#include "fields/numbers.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/run_mode.h"
#include "runtime/setup/setup.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/keys/key_reader.h"

namespace kov {

int editor_test_mode = 0;

namespace {

using MaybeText = std::optional<std::string>;

constexpr SymbolicConstant option_names[] = {
#define KOV_OPTION(name, index, initial) {#name, name},
#define KOV_CONSTANT(name, value)
#include <kov/options.def>
#undef KOV_CONSTANT
#undef KOV_OPTION
};

constexpr int last_item_code = 0xff;

struct TextSettings : std::array<MaybeText, P_SETTING_COUNT> {};

// Numbers and names of constants, joined by '|' or ';'.
std::optional<int> option_value(std::string_view text) {
    std::optional<int> value;
    for (std::string_view term : list_items(text)) {
        std::optional<int> part = ref_find_symbolic_constant(term);
        if (const auto number = part ? std::nullopt : val_text_to_int_checked(term); number && term.empty()) {
            part = number->value;
        }
        if (!part) return std::nullopt;
        value = value.value_or(0) | *part;
    }
    return value;
}

int message_of(int code) { return code == P_YES ? SM_YES : code == P_NO ? SM_NO : code == P_DECIMAL ? SM_DECIMAL : 0; }

std::optional<ItemCode> item_of(int code) {
    if (code <= P_SCREEN_ITEM || code > P_SCREEN_ITEM + last_item_code || !current_screen) return std::nullopt;
    return static_cast<ItemCode>(code - P_SCREEN_ITEM);
}

MaybeText* setting_of(int code) {
    if (code >= 0 && code < P_SETTING_COUNT) return &immortal<TextSettings>()[static_cast<std::size_t>(code)];
    return code == P_SCREEN_TEXT && current_screen ? &current_screen->string_global : nullptr;
}

MaybeText global_text(int code) {
    if (const MaybeText* setting = setting_of(code); setting && *setting) return *setting;
    if (code == P_LINE_CHARS) return video_setup().boxes[1];
    if (code == P_DECIMAL) return std::string(1, rt_decimal_char());
    if (const int message = message_of(code)) return sm_msg_get(message);
    if (code == P_SCREEN_NAME && current_screen) return current_screen->name;

    const auto item = item_of(code);
    const char* text = item ? scr_current_item_text(*item) : nullptr;
    return text ? MaybeText(text) : std::nullopt;
}

}  // namespace

const char* fld_read_setup_options() {
    fields_install();
    for (const SymbolicConstant& option_name : option_names) {
        const MaybeText text = cfg_setup_value(option_name.name);
        if (!text || trim(*text).empty()) continue;
        const auto value = option_value(*text);
        if (!value) return option_name.name.data();
        sm_option(option_name.value, *value);
    }
    return nullptr;
}

}  // namespace kov

using namespace kov;

int sm_option(int option, int value) try {
    if (option < 0 || option >= KOV_OPTION_COUNT) return -1;
    int& stored = options[static_cast<std::size_t>(option)];
    if (value == NOCHANGE || value == stored) return stored;

    const int old = std::exchange(stored, value);
    if (option == FCASE) rt_case_sensitive_names = value != 0;
    if (option == TOOLBAR_DISPLAY) send_notice(PX_EV_TOOLBARS, value);
    if (option == TOOLTIP_DISPLAY) send_notice(PX_EV_OPTION_85, value);
    return old;
}
KOV_BOUNDARY(-1)

int sm_inquire(int code) try {
    switch (code) {
        case I_NODISP: return rt_batch_mode;
        case I_INSMODE: return inp_insert_mode();
        case I_INXFORM: return editor_test_mode;
        case I_INITIALISED: return rt_screen_manager_running();
        default: return current_screen ? fld_inquire_screen_value(*current_screen, code) : -1;
    }
}
KOV_BOUNDARY(-1)

int sm_iset(int code, int value) try {
    const int old = sm_inquire(code);
    switch (code) {
        case I_NODISP: rt_batch_mode = value != 0; return old;
        case I_INXFORM: editor_test_mode = value; return old;
        case I_INSMODE:
            if (inp_insert_mode() != (value != 0)) inp_toggle_insert_mode();
            return old;
        default: return -1;
    }
}
KOV_BOUNDARY(-1)

char* sm_pinquire(int code) try {
    const MaybeText text = global_text(code);
    return text ? lent_text(*text) : nullptr;
}
KOV_BOUNDARY({})

char* sm_pset(int code, const char* text) try {
    const MaybeText old = global_text(code);
    if (MaybeText* setting = setting_of(code)) {
        *setting = text ? MaybeText(text) : std::nullopt;
    } else if (const int message = message_of(code)) {
        sm_msg_set(message, text);
    } else if (const auto item = item_of(code)) {
        text ? scr_item_set_text(current_screen->items, *item, text)
             : scr_item_set(current_screen->items, *item, std::nullopt);
    } else {
        return nullptr;
    }
    return old ? lent_text(*old) : nullptr;
}
KOV_BOUNDARY({})
