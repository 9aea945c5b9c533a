#include "kovrun/key_hook.h"

#include <windows.h>

#include <array>
#include <optional>

#include <kov/dialogue.h>
#include <kov/keys.h>
#include <kov/properties.h>

#include "kpl/calls.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int first_non_ascii = 0x80;
constexpr SHORT toggled_and_released = 1;

int last_key = 0;

std::optional<ObjectId> current_widget() {
    if (!current_screen || !current_screen->current_element) return std::nullopt;
    return obj_id_of(*current_screen->current_element->field);
}

bool memo_is(std::optional<ObjectId> widget, int memo, std::string_view text) {
    return widget && text_view(sm_prop_get_str(*widget, memo)) == text;
}

void warn_of_caps_lock(std::optional<ObjectId> widget) {
    if (!memo_is(widget, PR_MEMO8, "DETECT_CAPS_LOCK") || GetKeyState(VK_CAPITAL) != toggled_and_released) return;
    sm_prop_set_str(*widget, PR_MEMO8, "");  // first, because the window may read keys as it opens
    sm_jwindow("(10,10)caps_lock_is_on");
}

// key_intercept(is_character, character or key code, 2 for a lower-case letter, the character in upper case)
std::array<std::string, 4> intercept_arguments(int key) {
    if (key >= first_non_ascii) return {"0", std::to_string(key), "0", " "};
    const auto character = static_cast<char>(key);
    return {"1", std::string(1, character), is_lower(character) ? "2" : "0", std::string(1, to_upper(character))};
}

}  // namespace

int app_key_change_hook(int key) {
    const std::optional<ObjectId> widget = current_widget();
    warn_of_caps_lock(widget);
    last_key = key;

    const bool is_editing_key = key == BKSP || key == LARR || key == RARR || key == DARR || key == UARR;
    if (key >= first_non_ascii && !is_editing_key) return key;
    if ((key == '\'' || key == '%' || key == '"') && !memo_is(widget, PR_MEMO9, "Y")) return 0;
    if (memo_is(widget, PR_MEMO1, "MEDRA")) kpl_call_proc_with_values("key_intercept", intercept_arguments(key));
    return key;
}

int app_last_key() { return last_key; }

}  // namespace kov
