// The native functions and hooks that are installed, by kind.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kov/install.h>

#include "runtime/flags.h"
#include "runtime/non_copyable.h"

namespace kov {

enum class HookKind {
#define KOV_HOOK_KIND(constant, name, number, label) name = constant,
#include <kov/hook_kinds.def>
#undef KOV_HOOK_KIND
};

enum class FunctionFlag : std::uint8_t {
    // The function answers a pointer-sized integer, such as a module handle, which KPL keeps as an integer when it
    // fits in 32 bits and else as a real that holds it exactly.
    wide_result = KOV_FUNC_POINTER_RESULT,
    not_in_test_mode = KOV_FUNC_NOT_IN_TEST_MODE,
    text_result = KOV_FUNC_TEXT_RESULT,
    prototyped = KOV_FUNC_PROTOTYPED,
    double_result = KOV_FUNC_DOUBLE_RESULT,
    no_result = KOV_FUNC_NO_RESULT,
    expanded = KOV_FUNC_EXPANDED,
    reversed = KOV_FUNC_REVERSED,
};

// A row for a hook or a named function that takes its kind's standard arguments. For rows that KPL calls by
// prototype, see kpl/functions/rows.h.
template <typename Result, typename... Parameters>
installed_function_rec hook_row(const char* name, Result (*function)(Parameters...), std::uint8_t interval = 0,
                                Flags<FunctionFlag> flags = {}) {
    return {name, reinterpret_cast<kov_function>(function), KOV_LANGUAGE_NATIVE, flags.bits(), interval, 0};
}

// A row's function as its real type, for the kinds that are not called through the dispatcher.
template <typename Function>
Function* function_as(kov_function function) {
    return reinterpret_cast<Function*>(function);
}

// Appends to the list of a kind. The names must outlive the rows.
void install_functions(HookKind kind, std::span<const installed_function_rec> rows);
inline void install_functions(HookKind kind, std::initializer_list<installed_function_rec> rows) {
    install_functions(kind, std::span(rows.begin(), rows.size()));
}

// The list of a kind. A change invalidates it, and the first lookup after a change reorders it.
std::span<const installed_function_rec> installed_functions(HookKind kind);

// Makes `rows` the whole list of a kind, for code that sets the application's functions aside for a while.
void replace_functions(HookKind kind, std::span<const installed_function_rec> rows);

// Until the scope ends, the list of a kind holds only what a clearing of it keeps (the rows with a flag) and `own`
// after them; then it is as it was.
class [[nodiscard]] FunctionsSetAside : NonCopyable {
public:
    FunctionsSetAside(HookKind kind, const installed_function_rec& own);
    ~FunctionsSetAside();

private:
    HookKind kind_;
    std::vector<installed_function_rec> saved_;
};

// The single hook of a kind (valid until it changes), or null.
const installed_function_rec* single_hook(HookKind kind);
void install_single_hook(HookKind kind, const installed_function_rec& row);
void remove_single_hook(HookKind kind);

// The row whose name begins `text` (up to a blank or a parenthesis), or null. The kinds that screens name (field to
// group, grid and tab card) fall back on the prototyped functions.
const installed_function_rec* find_installed_row(HookKind kind, std::string_view text);

// Counts the changes of the lists and hooks, so that a lookup can be kept until the next one.
inline std::uint64_t installed_functions_changes = 1;

// What a hook text stands for. It owns its text, so the hook may close the screen that the text came from.
struct HookFunction {
    HookFunction() = default;
    explicit HookFunction(const installed_function_rec& row);

    bool is_kpl() const { return language == KOV_LANGUAGE_KPL; }

    std::string text;  // the name and whatever arguments follow it
    kov_function function = nullptr;
    std::uint8_t language = KOV_LANGUAGE_KPL;
    Flags<FunctionFlag> flags = FunctionFlag::not_in_test_mode;
    std::uint8_t argument_mask = 0;
};

// The function that `text` names; a name that is not installed is taken for a KPL procedure.
HookFunction kpl_find_installed(HookKind kind, std::string_view text);

// The native function of that name whose prototype is one integer and whose result is an integer, or null.
using IntFunction = int(int);
IntFunction* kpl_find_int_function(std::string_view name);

}  // namespace kov
