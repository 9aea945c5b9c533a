// Runs the code that an application has attached to an event: a KPL procedure or an installed function.
// Any of it may close the current screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kpl/functions/registry.h"

namespace kov {

// An event with the standard arguments of its kind. Texts are copied: a function may write into them.
struct HookCall {
    // The kinds that pass one integer (keys, insert mode, timers) or nothing.
    static HookCall simple(HookKind kind, int number = 0);
    static HookCall startup(std::string_view text);
    static HookCall character_output(int& character);
    static HookCall check_digit(int field, std::string_view text, int occurrence, int modulus, int minimum_digits);
    static HookCall message(int message_number, std::string_view text, bool quiet);
    static HookCall field(int field, std::string_view contents, int occurrence, int event_flags);
    static HookCall screen(std::string_view name, int event_flags);
    static HookCall group(std::string_view name, int event_flags);
    // The function receives the hook text itself.
    static HookCall control();
    static HookCall source_control(int request, void* record);
    static HookCall grid(int field, int occurrence, int event_flags);
    static HookCall tab_card(int field, int occurrence, int event_flags, int object_id);

    HookKind kind = HookKind::control;
    int number = 0;  // the key, mode, request, message number or event flags
    std::string text{};
    void* record = nullptr;
    int field_number = 0;
    int occurrence = 0;
    int object_id = 0;
    int modulus = 0;
    int minimum_digits = 0;
    bool quiet = false;
};

// Returns the function's integer result: 0 when nothing ran ("nop", an empty text, a function that is missing), -1
// when a KPL procedure was not found or failed. A first word "kpl" forces a KPL procedure.
int kpl_call_hook_function(const HookFunction& function, HookCall call);

// The same for a function whose flags promise a text or a double.
std::string kpl_hook_string_result(const HookFunction& function, HookCall call);
double kpl_hook_double_result(const HookFunction& function, HookCall call);

// Looks a hook text up among the functions of the call's kind and runs it.
int run_hook(std::string_view hook_text, HookCall call);

// Runs the single hook in `slot`, which for the default hooks is not the kind of the call; nothing when it is empty.
std::optional<int> run_single_hook(HookKind slot, HookCall call);
// The same for the slot of the call's own kind.
std::optional<int> run_single_hook(HookCall call);

}  // namespace kov
