// The base forms that the user has passed through, so that closing one returns to the one before it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/windows/viewport.h"

namespace kov {

// What a form is reopened with.
struct form_stack_rec {
    std::string name;
    ScreenHandle group_handle = no_screen_handle;  // the form's owner; the forms of one owner are left together
    Viewport geometry{};
    int field_number = 0;
    bool menu_mode = false;
    std::optional<WindowViewport> window = std::nullopt;  // where the presentation interface had it
};

// The oldest entry first.
std::vector<form_stack_rec>& form_stack();
const form_stack_rec* formstack_find(std::string_view name);

// Makes the entry of that name the top one, dropping those above it, or adds one. The form must be the base screen.
void formstack_push(std::string_view name);
// Records in the top entry how its form is shown now.
void formstack_save_base_state();

}  // namespace kov
